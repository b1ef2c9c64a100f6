// The logger's program-wide state, owned by main and passed by reference to
// the procedures, under the names the procedures share.
#pragma once

#include <cstdint>
#include <string>

#include "logger/contest_files.h"

namespace logger {

// The contact being entered. Its fields are never cleared: each keeps its value
// until an item of its kind replaces it, also across a commit.
struct CurrentQso {
  std::string date;      // "DD.MM.YYYY  "
  std::string time;      // "hh:mm   "
  std::string call;      // padded to 17
  std::string sent;      // report and serial number, padded to 8
  std::string received;  // padded to 8
  std::string locator;   // 6 characters and three blanks
  double longitude = 0;  // radians
  double latitude = 0;
  std::int16_t points = 0;
  std::string pointsText;  // right-aligned in 5
  bool duplicate = false;
};

struct LoggerState {
  std::string commandLineName;  // the first argument, CP437, may be empty
  std::string contestName;
  std::string stationFileName;
  std::string logFileName;

  StationData stationData;
  LogTable logTable;
  CurrentQso currentQso;

  std::string serialText;
  std::string inputLine;
  std::string lastShownTime = " ";

  bool printerOn = false;
  bool convertToUtc = false;
  std::int16_t utcOffsetHours = 0;
  bool formHighlight = false;

  bool commitRequested = false;
  bool quitRequested = false;
  bool classifyPending = true;
};

}  // namespace logger
