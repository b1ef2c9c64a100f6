// The logger's entry: brings up the units in order, each returning a guard
// whose destructor is its exit step, runs the logger, and reports a failure
// only after every guard has restored the machine.
#include <cstdio>
#include <exception>
#include <string>

#include "logger/logger.h"
#include "units/console/screen_unit.h"
#include "units/console/terminal_backend.h"
#include "units/printer/printer.h"
#include "units/sound/tones.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace {

void runUnits(int argc, char** argv) {
  auto backend = units::TerminalBackend::open();
  units::Console con(*backend);
  units::ScreenGuard screenGuard = units::startScreenUnit(con);
  units::ToneGuard toneGuard =
      units::startTones(con, [&backend](std::string_view bytes) { backend->emitRaw(bytes); });
  units::PrinterGuard printerGuard = units::startPrinterUnit();
  logger::LoggerState st;  // the logger's own exit step returns its tables
  if (argc > 1) st.commandLineName = units::utf8ToCp437(argv[1]);
  logger::runLogger(con, st);
}

// A printer that could not finish its last job: the contest files are what
// counts, so the status stays as it is.
void reportPrinter() {
  const std::string report = units::cp437ToUtf8(units::takePrinterReport());
  std::size_t at = 0;
  for (std::size_t end; (end = report.find('\n', at)) != std::string::npos; at = end + 1)
    std::fprintf(stderr, "logger: %s\n", report.substr(at, end - at).c_str());
}

int runProgram(int argc, char** argv) {
  try {
    runUnits(argc, argv);
  } catch (const units::ProgramExit& e) {
    return e.status;
  } catch (const units::FatalError& e) {
    std::fprintf(stderr, "logger: %s\n", units::cp437ToUtf8(e.what()).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "logger: Interner Fehler: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int status = runProgram(argc, argv);
  reportPrinter();
  return status;
}
