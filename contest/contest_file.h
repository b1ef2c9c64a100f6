// The contest as its organisers define it, beside the contest's files: the
// optional plain-text file NAME.ini of `key = value` lines (UTF-8, '#' begins
// a comment line), whose keys are named like the exporter's options, and the
// contest period it names in UT. Reading the file interprets no value but the
// period: each program takes the keys it knows.
#pragma once

#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace contest {

// A minute of the calendar (UT where the period is concerned).
struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy takes the defaulted comparison's 0 for a pointer
  friend constexpr auto operator<=>(const DateTime&, const DateTime&) = default;
};

// The contest period: its contacts lie from `start` on and before `end`.
struct ContestPeriod {
  DateTime start, end;
  bool contains(const DateTime& at) const { return start <= at && at < end; }
  // The day of the period's last minute (an end at 00:00 ends the day before).
  DateTime lastDay() const;
};

// "2025-07-05T14:00/2025-07-06T14:00" (ISO 8601, UT; a blank for the T, and
// seconds ":00", are taken too); none for any other text or an end that is not
// after the start.
std::optional<ContestPeriod> parsePeriod(std::string_view text);

// The period as parsePeriod takes it.
std::string periodText(const ContestPeriod& period);

struct ContestFileEntry {
  std::string key;  // in small letters
  std::string value;
  std::size_t line = 0;  // from 1
};

struct ContestFile {
  bool found = false;  // the file is there
  std::vector<ContestFileEntry> entries;
  std::vector<std::string> notes;  // lines not taken: "NAME.ini, Zeile 3: ..." (German, UTF-8)
};

// NAME.ini beside NAME.dat and NAME.log.
std::string contestFileNameFor(std::string_view contestName);

// The file's lines; a file that is not there gives an empty ContestFile.
// `shownName` names the file in notes. Throws FatalError when it is there but
// cannot be read.
ContestFile readContestFile(const std::string& path, std::string_view shownName);
ContestFile parseContestFile(std::string_view text, std::string_view shownName);

// The value of `key` in the file (the last line naming it), or nothing.
std::optional<std::string> valueOf(const ContestFile& file, std::string_view key);

// The contests of one station in one contest period: those of the folder of
// `logFile` (NAME.log with its NAME.ini beside it) whose contest files name
// the same contest (contest-name) and the same period as the contest of
// `logFile`; its own first, the others in the order of their names. Only the
// contest itself when its contest file names neither. Names are the files'
// stems, as the folder holds them.
std::vector<std::string> stationContests(const std::string& logFile);

// The file's text for these keys and values, in this order, with a comment
// line on top; CR LF as every contest file has.
std::string contestFileText(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace contest
