// The command line of the exporter, read as Linux programs read theirs
// (getopt_long): options, then the contest name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "exporter/bands.h"
#include "exporter/edi_writer.h"

namespace exporter {

struct ExportOptions {
  std::string contestName;  // as typed (UTF-8), a folder part allowed
  std::optional<Band> band;
  std::string tName;         // --contest-name, ASCII
  std::string contestTitle;  // --contest-name as typed (UTF-8), for the map
  std::string contestId;     // --contest-id, ASCII
  std::optional<ModeCode> mode;
  int utcOffsetHours = 0;
  std::optional<std::string> headerPath;
  bool strict = false;
  bool map = true;  // NAME.svg, left out with --no-map
  bool help = false;
  bool version = false;
  std::string installedDataDir;  // an installed program's data folder (UTF-8); empty from a build folder
};

// The options of argv; throws FatalError with a German message for an
// unknown option, a bad value or a missing or second name.
ExportOptions parseOptions(const std::vector<std::string>& args);

// "SSB", "cw", "SSB/CW", "fm" ...; nothing for another text.
std::optional<ModeCode> modeNamed(std::string_view name);

// The --help text for the name the program was called by, and the --version
// line, in the form every program of the suite has.
std::string helpText(std::string_view called);
std::string versionText();

}  // namespace exporter
