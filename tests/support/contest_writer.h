// The one writer of contest files for tests: the station file and the log as
// the logger leaves them, from contest/'s own station file text and title
// line, so no test spells either. Lines end in CR LF. Header only, for
// targets that link contest.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "contest/contest_file.h"
#include "contest/contest_files.h"
#include "contest/station_file.h"
#include "tests/support/scratch_dir.h"

namespace test_support {

// Lines joined with CR LF after each, as the contest files have them.
inline std::string crlfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The station file of `station` counting `contacts` with `score` points.
inline std::string stationFile(const contest::StationData& station, std::size_t contacts, long score = 0) {
  return contest::stationFileText(std::to_string(contacts), std::to_string(score), station);
}

// The log: the title line, then `records`.
inline std::string logFile(const std::vector<std::string>& records) {
  std::vector<std::string> lines = {contest::kTitleLine};
  lines.insert(lines.end(), records.begin(), records.end());
  return crlfLines(lines);
}

// NAME.dat and NAME.log in `dir`, the station file counting the records.
inline void writeContest(const std::filesystem::path& dir, const std::string& name,
                         const contest::StationData& station, const std::vector<std::string>& records,
                         long score = 0) {
  writeFile(dir / (name + ".dat"), stationFile(station, records.size(), score));
  writeFile(dir / (name + ".log"), logFile(records));
}

// The contest a station's contests share in the tests: its name and period.
inline const std::vector<std::pair<std::string, std::string>> kStationContest = {
    {"contest-name", "UKW-Contest Juni"}, {"period", "2026-06-06T14:00/2026-06-07T14:00"}};

// One band of that station: NAME.dat, NAME.log with `records` and the contest
// file NAME.ini naming the contest, the period and `band` (none when empty).
inline void writeBandContest(const std::filesystem::path& dir, const std::string& name,
                             const std::string& band, const std::vector<std::string>& records) {
  writeContest(dir, name, {.ownLocator = "JO62QM", .ownCall = "DK0TV", .group = "A"}, records);
  std::vector<std::pair<std::string, std::string>> entries = kStationContest;
  if (!band.empty()) entries.emplace_back("band", band);
  writeFile(dir / (name + ".ini"), contest::contestFileText(entries));
}

}  // namespace test_support
