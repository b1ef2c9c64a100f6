// A generated contest for the in-process benchmarks: records in the log's
// fixed columns with distinct callsigns and the station file counting them,
// written into a scratch folder (tests/support) on the disk of /tmp.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "contest/contest_files.h"
#include "logger/logger_state.h"
#include "tests/support/record.h"
#include "tests/support/scratch_dir.h"

namespace bench {

constexpr int kFullLog = 5000;

// A callsign of its own for every contact number: "DL" or "OK", a digit and
// three letters.
inline std::string generatedCall(int k) {
  std::string call = k % 2 == 0 ? "DL" : "OK";
  call += static_cast<char>('0' + k % 10);
  for (int i = 0, n = k; i < 3; ++i, n /= 26) call += static_cast<char>('A' + n % 26);
  return call;
}

inline int generatedPoints(int k) { return 100 + (k * 37) % 900; }

// Contact k (from 1) as the logger stores it: date, time, call, sent, received,
// locator and points in their columns.
inline std::string generatedRecord(int k) {
  char sent[16];
  std::snprintf(sent, sizeof sent, "59%03d", k);
  return test_support::record({.call = generatedCall(k),
                               .sent = sent,
                               .locator = "JN58TD",
                               .points = std::to_string(generatedPoints(k))});
}

inline contest::StationData generatedStation() {
  contest::StationData sd;
  sd.ownLocator = "JO62QM";
  sd.ownCall = "DL1XYZ";
  sd.group = "A";
  return sd;
}

// Writes NAME.dat and NAME.log of a contest with `count` contacts; `contest` is
// the name with its folder, as the logger gets it.
inline void writeGeneratedContest(const std::string& contest, int count) {
  std::ofstream log(contest::logFileNameFor(contest), std::ios::binary);
  log << contest::kTitleLine << "\r\n";
  long score = 0;
  for (int k = 1; k <= count; ++k) {
    log << generatedRecord(k) << "\r\n";
    score += generatedPoints(k);
  }
  std::ofstream station(contest::stationFileNameFor(contest), std::ios::binary);
  station << contest::stationFileText(std::to_string(count), std::to_string(score), generatedStation());
  if (!log.flush() || !station.flush()) throw std::runtime_error("cannot write the generated contest");
}

// A LoggerState as the dialog leaves it for a contest with `count` contacts,
// filled without touching any file.
inline void fillGeneratedState(logger::LoggerState& st, int count) {
  contest::allocateLogTable(st.logTable, 100ull * kFullLog);
  for (int k = 1; k <= count; ++k) st.logTable.entries[static_cast<std::size_t>(k - 1)] = generatedRecord(k);
  st.stationData = generatedStation();
  st.stationData.entryCounter = static_cast<std::int16_t>(count + 1);
}

}  // namespace bench
