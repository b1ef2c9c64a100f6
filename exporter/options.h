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
  std::string tName;      // --contest-name, ASCII
  std::string contestId;  // --contest-id, ASCII
  std::optional<ModeCode> mode;
  int utcOffsetHours = 0;
  std::optional<std::string> headerPath;
  bool strict = false;
  bool help = false;
  bool version = false;
};

// The options of argv; throws FatalError with a German message for an
// unknown option, a bad value or a missing or second name.
ExportOptions parseOptions(const std::vector<std::string>& args);

// "SSB", "cw", "SSB/CW", "fm" ...; nothing for another text.
std::optional<ModeCode> modeNamed(std::string_view name);

std::string helpText();
std::string versionText();

}  // namespace exporter
