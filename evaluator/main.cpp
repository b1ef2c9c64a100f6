// The evaluator's entry: the line console and the printer unit, each a guard
// whose destructor is its exit step, then the run; a failure is reported only
// after the guards have put the terminal and the printer back.
#include <unistd.h>

#include <cstdio>
#include <exception>

#include "evaluator/evaluator.h"
#include "evaluator/line_console.h"
#include "units/printer/printer.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

int main() {
  try {
    evaluator::LineConsole con;
    units::PrinterGuard printerGuard = units::startPrinterUnit();
    evaluator::EvaluatorState st;
    evaluator::runEvaluator(con, st);
  } catch (const units::ProgramExit& e) {
    std::fputs("\n", stdout);
    return e.status;
  } catch (const units::FatalError& e) {
    // An unanswered prompt may still stand on the terminal's last line.
    if (::isatty(1) == 1) std::fputs("\n", stderr);
    std::fprintf(stderr, "evaluator: %s\n", units::cp437ToUtf8(e.what()).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "evaluator: Interner Fehler: %s\n", e.what());
    return 1;
  }
  return 0;
}
