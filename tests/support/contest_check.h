// The files a run of the logger left behind, checked the way its next start
// reads them: the resume must succeed without taking in any record the station
// file does not count, every line of the log must be whole, and the stored
// score must be the sum of the points of the records that are no duplicates.
// Shared by the soak and the signal tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "contest/contest_files.h"
#include "tests/support/scratch_dir.h"
#include "units/text/fatal_error.h"

namespace test_support {

// The records of a log file: its CR LF lines after the title line.
inline std::vector<std::string> logRecords(const std::string& log) {
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < log.size();) {
    std::size_t end = log.find("\r\n", pos);
    if (end == std::string::npos) end = log.size();
    lines.push_back(log.substr(pos, end - pos));
    pos = end + 2;
  }
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

// `records` receives the number of records on success.
inline testing::AssertionResult contestFilesConsistent(const std::filesystem::path& dir,
                                                       const std::string& name, int* records = nullptr) {
  const std::string stationFile = (dir / (name + ".dat")).string(),
                    logFile = (dir / (name + ".log")).string();
  const std::string log = test_support::readFile(logFile);
  if (!log.ends_with("\r\n")) return testing::AssertionFailure() << "the log does not end in CR LF:\n" << log;
  const std::vector<std::string> lines = logRecords(log);
  contest::StationData stationData;
  contest::LogTable table;
  contest::allocateLogTable(table);
  contest::LogLoad load;
  try {
    load = contest::resumeContestFiles(stationFile, logFile, stationData, table);
  } catch (const units::FatalError& e) {
    return testing::AssertionFailure() << "the resume fails: " << e.what();
  }
  long sum = 0;
  for (const std::string& r : lines) {
    if (!contest::isDuplicateRecord(r)) sum += contest::recordPoints(r).value_or(0);
  }
  const int count = static_cast<int>(lines.size());
  if (load.adopted != 0 || load.storedCount != count || stationData.entryCounter != count + 1 ||
      stationData.score != sum) {
    return testing::AssertionFailure()
           << "station file counts " << load.storedCount << " contacts and " << stationData.score
           << " points, the log holds " << count << " records worth " << sum << " points (" << load.adopted
           << " taken in)\n"
           << test_support::readFile(stationFile) << log;
  }
  for (int k = 0; k < count; ++k) {
    if (table.entries[static_cast<std::size_t>(k)] != lines[static_cast<std::size_t>(k)])
      return testing::AssertionFailure()
             << "record " << k + 1 << " loads as \"" << table.entries[static_cast<std::size_t>(k)] << "\"";
  }
  if (records != nullptr) *records = count;
  return testing::AssertionSuccess();
}

}  // namespace test_support
