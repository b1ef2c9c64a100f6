// The logger's entry: brings up the units in order, each returning a guard
// whose destructor is its exit step, runs the logger, and reports a failure
// only after every guard has restored the machine.
#include <cstdio>
#include <exception>
#include <functional>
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
  std::function<void(int)> bellTone;
  if (backend->caps().linuxConsole) bellTone = [&backend](int hz) { backend->bellTone(hz); };
  units::ToneGuard toneGuard = units::startTones(con, std::move(bellTone));
  units::PrinterGuard printerGuard = units::startPrinterUnit();
  logger::LoggerState st;  // the logger's own exit step returns its tables
  if (argc > 1) st.commandLineName = units::utf8ToCp437(argv[1]);
  logger::runLogger(con, st);
}

}  // namespace

int main(int argc, char** argv) {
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
