// What the logger keeps of its station (logger/station_bands.h works on it):
// the watch of the other bands' logs, the snapshot taken from it last, the own
// log's records as the station's figures count them, and the bands of the
// call taken.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logger/band_log.h"
#include "logger/station_watch.h"

namespace logger {

// A band of the station as the panel shows it for the call taken.
struct BandMark {
  std::string label;
  bool own = false;
  bool worked = false;
  std::string locator;     // the locator the call gave there (another band)
  bool qsyChance = false;  // worked on the own band, not yet on this one
};

// The locator of the call's latest contact on another band, for F2.
struct BandLocator {
  std::string locator;
  std::string label;
};

struct StationBands {
  std::unique_ptr<StationWatch> watch;  // none: the contest names no contest to share
  std::shared_ptr<const StationSnapshot> snapshot;
  std::uint64_t generation = 0;  // of the snapshot taken

  BandRecords own;  // the own log table's records
  long ownUpTo = 0;
  const std::string* ownTable = nullptr;  // the log table's entries they came from

  std::string shownTime;  // the clock text the figures were drawn at

  std::deque<std::string> notices;  // shown one by one
  std::chrono::steady_clock::time_point nextNotice{};
};

}  // namespace logger
