// The command line of the exporter, read as Linux programs read theirs
// (getopt_long): options, then the contest's name. The options are one table
// that feeds both the parser and --help.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "contest/contest_file.h"
#include "contest/scoring.h"
#include "exporter/bands.h"
#include "exporter/modes.h"

namespace exporter {

struct ExportOptions {
  std::string contestName;                // as typed (UTF-8), a folder part allowed; the first of them
  std::vector<std::string> contestNames;  // every name given, in order
  bool station = false;                   // --station: the other contests of the station too
  std::string ediName;                    // --edi-name: the EDI file's name (NAME, CALL, BAND replaced)
  std::optional<Band> band;
  std::string tName;         // --contest-name, ASCII
  std::string contestTitle;  // --contest-name as typed (UTF-8), for the map
  std::string contestId;     // --contest-id, ASCII
  std::optional<ModeCode> mode;
  int utcOffsetHours = 0;
  // The contest's rules: a rule set by name, and what the contest sets apart
  // from it.
  std::string rulesName = std::string(contest::kRegion1RulesName);
  std::optional<long> squareBonus, countryBonus;
  std::optional<bool> squareMultiplier, countryMultiplier;
  std::optional<contest::ContestPeriod> period;  // UT
  std::string section;                           // --section (PSect), ASCII
  bool save = false;                             // --save: the contest's options into NAME.ini
  // The options given on the command line, by name, and the contest's
  // values as given (command line or contest file), by name, for --save.
  std::vector<std::string> given;
  std::vector<std::pair<std::string, std::string>> contestValues;
  std::optional<std::string> headerPath;
  bool strict = false;
  bool map = true;  // NAME.svg, left out with --no-map
  bool help = false;
  bool version = false;
  std::string installedDataDir;  // an installed program's data folder (UTF-8); empty from a build folder
  std::string installDataDir;  // the data folder it installs into (UTF-8), named when laender.dat is missing
};

// The statuses of the exporter, as the suite's programs have them.
inline constexpr int kStatusDone = 0;      // written, findings or not
inline constexpr int kStatusFailure = 1;   // a file missing, unreadable or not written
inline constexpr int kStatusUsage = 2;     // a wrong command line
inline constexpr int kStatusFindings = 3;  // written, with findings under --strict

// A wrong command line: the message (UTF-8) and status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One option: its long name, its letter (0 for none), the name of its value
// (empty for none), its --help lines and what it sets. `apply` throws
// UsageError for a value it refuses.
struct OptionSpec {
  std::string_view name;
  char letter;
  std::string_view value;
  std::string_view help;  // lines separated by "\n", without the last line end
  void (*apply)(ExportOptions& options, const std::string& value);
  bool contest = false;  // a value of the contest: it may stand in the contest file NAME.ini
};

extern const std::vector<OptionSpec> kOptions;

// The options of argv; throws UsageError for an unknown option, a bad value
// or a missing or second name.
ExportOptions parseOptions(const std::vector<std::string>& args);

// The contest's rules the options name: the rule set, with the bonuses and
// multipliers given instead of its own.
contest::ContestRules rulesOf(const ExportOptions& options);

// Takes the contest file's values for the options not given on the command
// line (the command line wins); a line it cannot take becomes a note
// ("NAME.ini, Zeile 3: ...", UTF-8).
void applyContestFile(ExportOptions& options, const contest::ContestFile& file, std::string_view shownName,
                      std::vector<std::string>& notes);

// The --help text for the name the program was called by, and the --version
// line, in the form every program of the suite has.
std::string helpText(std::string_view called);
std::string versionText();

// The line "Aufruf: CALLED [OPTION]... NAME..." of a usage message.
std::string usageLine(std::string_view called);

}  // namespace exporter
