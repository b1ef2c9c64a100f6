// The evaluator's entry: the line console and the printer unit, each a guard
// whose destructor is its exit step, then the run; a failure is reported only
// after the guards have put the terminal and the printer back.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "evaluator/evaluator.h"
#include "evaluator/line_console.h"
#include "evaluator/messages.h"
#include "units/console/terminal_caps.h"
#include "units/files/installed_data.h"
#include "units/printer/printer.h"
#include "units/text/command_line.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"
#include "units/text/messages.h"
#include "units/text/settings.h"

namespace {

// The help's text in the operator's language.
units::ProgramInfo programInfo() {
  return {"tarvik-evaluator", TARVIK_VERSION, "[OPTION]", units::tr(evaluator::kHelpText), ""};
}

// Set when a signal ended the run: its status stands, whatever the printer left.
bool gInterrupted = false;

// What is said on the error output after the end, in the terminal's character set.
units::ErrorOutput gErrorOutput;

// The run; the installed country file it took, if it took one.
std::string evaluateContest(const std::string& name) {
  evaluator::LineConsole con;
  const units::TerminalCharsetNote charsetNote{gErrorOutput, [&con] { return con.utf8(); }};
  // Each printer call waits for the printer: a failure ends the run there.
  // While a printer takes nothing, Ctrl+C, SIGTERM and SIGHUP still end the
  // run, and after two seconds the operator is told so.
  bool told = false;
  auto whileWaiting = [&told, &name](std::chrono::milliseconds waited) {
    evaluator::LineConsole::interruptionPoint();
    if (told || waited < std::chrono::seconds(2)) return;
    told = true;
    std::fprintf(stderr, "\n%s: %s\n", name.c_str(), units::tr(evaluator::kPrinterTakesNothing));
  };
  units::PrinterGuard printerGuard = units::startPrinterUnit(units::PrinterMode::waiting, whileWaiting);
  evaluator::EvaluatorState st;
  if (units::runsFromFolder(TARVIK_INSTALL_BINDIR)) st.installedDataDir = TARVIK_INSTALL_DATADIR;
  st.installDataDir = TARVIK_INSTALL_DATADIR;
  evaluator::runEvaluator(con, st);
  return st.installedCountryFile;
}

int runProgram(int argc, char** argv, const std::string& name) {
  try {
    units::readCommandLine(argc, argv, programInfo());
  } catch (const units::ProgramExit& e) {
    return e.status;
  }
  for (const std::string& note : units::settingNotes())
    std::fprintf(stderr, "%s: %s\n", name.c_str(), gErrorOutput.text(note).c_str());
  try {
    // Said after the report, where a cleared terminal still shows it.
    std::string countryFile = evaluateContest(name);
    if (!countryFile.empty()) {
      const std::string said = units::msg(evaluator::kInstalledCountryFile, units::cp437ToUtf8(countryFile));
      std::fprintf(stderr, "%s: %s\n", name.c_str(), gErrorOutput.text(said).c_str());
    }
  } catch (const units::ProgramExit& e) {
    std::fputs("\n", stdout);
    gInterrupted = true;
    return e.status;
  } catch (const units::FatalError& e) {
    // An unanswered prompt may still stand on the terminal's last line.
    if (::isatty(1) == 1) std::fputs("\n", stderr);
    std::fprintf(stderr, "%s: %s\n", name.c_str(), gErrorOutput.text(units::cp437ToUtf8(e.what())).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), units::msg(evaluator::kInternalError, e.what()).c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string name = units::calledName(argc > 0 ? argv[0] : nullptr, "evaluator");
  units::startMessages(units::runsFromFolder(TARVIK_INSTALL_BINDIR) ? TARVIK_INSTALL_LOCALEDIR
                                                                    : TARVIK_BUILD_LOCALEDIR);
  const int status = runProgram(argc, argv, name);
  // What the printer's exit step could not finish (a failed run has said
  // its own failure already); it fails a run that was not broken off.
  const std::string report = units::takePrinterReport();
  if (!report.empty() && (status == 0 || gInterrupted)) {
    std::fprintf(stderr, "%s: %s", name.c_str(), gErrorOutput.text(units::cp437ToUtf8(report)).c_str());
    if (!gInterrupted) return 1;
  }
  return status;
}
