// The station in the logger: at the start the watch of the other bands' logs
// begins (logger/station_watch.h); every idle pass takes what it found when
// it is ready, and its notices, one at a time, into the message row. For the
// call taken, the bands it is already logged on, the locator it gave there
// and the bands to ask it to QSY to; the station's figures per band.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "logger/logger_state.h"
#include "units/console/console.h"

namespace logger {

// The setting that asks for a poll every so many seconds instead of inotify.
inline constexpr const char* kStationPollSetting = "TARVIK_STATION_POLL";

// After the start-up dialog: the watch of the station, when the contest file
// names a contest or a period. Returns the logs of the station's other
// contests (system paths), which are no earlier contests for the history.
std::vector<std::filesystem::path> startStation(units::Console& con, LoggerState& st);

// Whether the station has another band to show.
bool stationShown(const LoggerState& st);

// An idle pass: a notice, a new snapshot, the own log, the minute; whether
// the area is to be drawn again.
bool noteStation(units::Console& con, LoggerState& st);

// The own log table's records not yet among the station's.
void takeInOwnLog(LoggerState& st);

// The station's bands for the call taken; empty without a call.
std::vector<BandMark> bandMarks(const LoggerState& st);

// The locator of the call's latest contact on another band.
std::optional<BandLocator> stationLocator(const LoggerState& st);

// A band's figures: the last 60 minutes by the form's clock, and the contest.
struct BandGlance {
  std::string label;
  bool own = false;
  BandFigures hour, contest;
};
std::vector<BandGlance> stationGlance(const LoggerState& st);

}  // namespace logger
