// The logger's entry: brings up the units in order, each returning a guard
// whose destructor is its exit step, runs the logger, and reports a failure
// only after every guard has restored the machine.

#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "logger/logger.h"
#include "logger/messages.h"
#include "units/console/screen_unit.h"
#include "units/console/terminal_backend.h"
#include "units/console/terminal_caps.h"
#include "units/files/installed_data.h"
#include "units/printer/printer.h"
#include "units/sound/tones.h"
#include "units/text/command_line.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"
#include "units/text/messages.h"
#include "units/text/text_messages.h"

namespace {

// What the program says about itself, in the operator's language.
units::ProgramInfo programInfo() {
  return {"tarvik-logger", TARVIK_VERSION, "[OPTION] [--] [NAME]", units::tr(logger::kHelp),
          units::tr(logger::kHelpOptions)};
}

// What is said on the error output after the end, in the terminal's character set.
units::ErrorOutput gErrorOutput;

void runUnits(const std::vector<std::string>& operands) {
  auto backend = units::TerminalBackend::open();
  const units::TerminalCharsetNote charsetNote{gErrorOutput, [&b = *backend] { return b.caps().utf8; }};
  units::Console con(*backend);
  units::ScreenGuard screenGuard = units::startScreenUnit(con);
  std::function<void(int)> bellTone;
  if (backend->caps().linuxConsole) bellTone = [&backend](int hz) { backend->bellTone(hz); };
  units::ToneGuard toneGuard = units::startTones(con, std::move(bellTone));
  units::PrinterGuard printerGuard = units::startPrinterUnit();
  logger::LoggerState st;  // the logger's own exit step returns its tables
  if (!operands.empty()) st.commandLineArgument = operands.front();
  st.terminalIsUtf8 = [&backend] { return backend->caps().utf8; };
  logger::runLogger(con, st);
}

// A printer that could not finish its last job: the contest files are what
// counts, so the status stays as it is.
void reportPrinter(const std::string& name) {
  const std::string report = units::cp437ToUtf8(units::takePrinterReport());
  std::size_t at = 0;
  for (std::size_t end; (end = report.find('\n', at)) != std::string::npos; at = end + 1)
    std::fprintf(stderr, "%s: %s\n", name.c_str(), gErrorOutput.text(report.substr(at, end - at)).c_str());
}

int runProgram(int argc, char** argv, const std::string& name) {
  try {
    runUnits(units::readCommandLine(argc, argv, programInfo()));
  } catch (const units::ProgramExit& e) {
    return e.status;
  } catch (const units::FatalError& e) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), gErrorOutput.text(units::cp437ToUtf8(e.what())).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), units::msg(units::kInternalError, e.what()).c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string name = units::calledName(argc > 0 ? argv[0] : nullptr, "logger");
  units::startMessages(units::runsFromFolder(TARVIK_INSTALL_BINDIR) ? TARVIK_INSTALL_LOCALEDIR
                                                                    : TARVIK_BUILD_LOCALEDIR);
  const int status = runProgram(argc, argv, name);
  reportPrinter(name);
  return status;
}
