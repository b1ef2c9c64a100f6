// The one writer of contest files for tests: the station file and the log as
// the logger leaves them, from contest/'s own station file text and title
// line, so no test spells either. Lines end in CR LF. Header only, for
// targets that link contest.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace test_support
