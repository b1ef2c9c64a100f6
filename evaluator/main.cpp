// The evaluator's entry: the line console and the printer unit, each a guard
// whose destructor is its exit step, then the run; a failure is reported only
// after the guards have put the terminal and the printer back.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "evaluator/evaluator.h"
#include "evaluator/line_console.h"
#include "units/printer/printer.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace {

int runProgram() {
  try {
    evaluator::LineConsole con;
    units::PrinterGuard printerGuard = units::startPrinterUnit(units::PrinterMode::waiting);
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

}  // namespace

int main() {
  const int status = runProgram();
  // What the printer's exit step could not finish (the run has reported its
  // own failure already).
  const std::string report = units::takePrinterReport();
  if (status == 0 && !report.empty()) {
    std::fprintf(stderr, "evaluator: %s", units::cp437ToUtf8(report).c_str());
    return 1;
  }
  return status;
}
