// The exporter's entry: the options, the run, the status. A failure prints its
// German message on standard error and ends with status 1.
#include <cstdio>
#include <exception>
#include <iostream>

#include "exporter/exporter.h"
#include "exporter/options.h"
#include "units/files/installed_data.h"
#include "units/text/command_line.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

int main(int argc, char** argv) {
  try {
    exporter::ExportOptions options = exporter::parseOptions(std::vector<std::string>(argv, argv + argc));
    if (options.help) {
      std::cout << exporter::helpText(units::calledName(argc > 0 ? argv[0] : nullptr, "exporter"));
      return 0;
    }
    if (options.version) {
      std::cout << exporter::versionText();
      return 0;
    }
    if (units::runsFromFolder(TARVIK_INSTALL_BINDIR)) options.installedDataDir = TARVIK_INSTALL_DATADIR;
    int status = exporter::runExporter(options, std::cout);
    std::cout.flush();
    if (!std::cout) {
      std::fputs("exporter: Die Ausgabe ließ sich nicht schreiben.\n", stderr);
      return 1;
    }
    return status;
  } catch (const units::FatalError& e) {
    std::cout.flush();
    std::fprintf(stderr, "exporter: %s\n", units::cp437ToUtf8(e.what()).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "exporter: Interner Fehler: %s\n", e.what());
    return 1;
  }
}
