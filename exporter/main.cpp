// The exporter's entry: the options, the run, the status. Every message
// starts with the name the program was called by: a wrong command line ends
// with status 2, a failure with its message and status 1, findings
// under --strict with status 3.
#include <cstdio>
#include <exception>
#include <iostream>

#include "exporter/exporter.h"
#include "exporter/messages.h"
#include "exporter/options.h"
#include "units/files/installed_data.h"
#include "units/text/command_line.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"
#include "units/text/messages.h"
#include "units/text/settings.h"
#include "units/text/text_messages.h"

int main(int argc, char** argv) {
  const std::string name = units::calledName(argc > 0 ? argv[0] : nullptr, "tarvik-exporter");
  units::startMessages(units::runsFromFolder(TARVIK_INSTALL_BINDIR) ? TARVIK_INSTALL_LOCALEDIR
                                                                    : TARVIK_BUILD_LOCALEDIR);
  try {
    exporter::ExportOptions options = exporter::parseOptions(std::vector<std::string>(argv, argv + argc));
    if (options.help) {
      std::cout << exporter::helpText(name);
      return exporter::kStatusDone;
    }
    if (options.version) {
      std::cout << exporter::versionText();
      return exporter::kStatusDone;
    }
    for (const std::string& note : units::settingNotes())
      std::fprintf(stderr, "%s: %s\n", name.c_str(), note.c_str());
    if (units::runsFromFolder(TARVIK_INSTALL_BINDIR)) options.installedDataDir = TARVIK_INSTALL_DATADIR;
    options.installDataDir = TARVIK_INSTALL_DATADIR;
    int status = exporter::runExporter(options, std::cout);
    std::cout.flush();
    if (!std::cout) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), units::tr(exporter::kOutputFailed));
      return exporter::kStatusFailure;
    }
    return status;
  } catch (const exporter::UsageError& e) {
    std::fprintf(stderr, "%s: %s\n%s%s", name.c_str(), e.what(), exporter::usageLine(name).c_str(),
                 units::helpHint(name).c_str());
    return exporter::kStatusUsage;
  } catch (const units::FatalError& e) {
    std::cout.flush();
    std::fprintf(stderr, "%s: %s\n", name.c_str(), units::cp437ToUtf8(e.what()).c_str());
    return exporter::kStatusFailure;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), units::msg(units::kInternalError, e.what()).c_str());
    return exporter::kStatusFailure;
  }
}
