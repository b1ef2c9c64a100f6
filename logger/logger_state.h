// The logger's program-wide state, owned by main and passed by reference to
// the procedures, under the names the procedures share.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "contest/contest_files.h"
#include "logger/position_state.h"
#include "units/files/file_io.h"

namespace logger {

// The contact being entered. Each field keeps its value until an item of its
// kind replaces it; a commit empties all but date and time.
struct CurrentQso {
  // The record's fields, each padded to its column (contest/log_record.h).
  std::string date;  // "DD.MM.YYYY  "
  std::string time;  // "hh:mm   "
  std::string call;
  std::string sent;  // report and serial number
  std::string received;
  std::string locator;   // 6 characters and three blanks
  double longitude = 0;  // radians
  double latitude = 0;
  std::int16_t points = 0;
  std::string pointsText;      // right-aligned in its column
  std::optional<int> bearing;  // degrees 0-359; none within the own subsquare
  bool duplicate = false;
};

// What a notice in the message row is about: it stands until an item of
// that kind is taken.
enum class ItemKind : std::uint8_t { Call, Locator };
struct ItemNotice {
  ItemKind kind;
  std::string text;  // as it stands in the row, CP437
};

struct LoggerState {
  std::string commandLineName;  // the contest's name given as CP437 (tests), may be empty
  // The first argument as given, in the terminal's character set; read once
  // the dialog starts, when the terminal has told its set.
  std::string commandLineArgument;
  std::function<bool()> terminalIsUtf8;
  std::string contestName;
  std::string stationFileName;
  std::string logFileName;
  contest::ContestLocks locks;  // the contest and its log, locked for the whole run
  // The log as this run last left it; one renamed over it or changed in place
  // since is looked at before the next record goes in.
  std::optional<units::FileState> logMark;
  // The station file lags behind the log (its write at a commit failed), and
  // the second of the day it was last tried.
  bool stationFileBehind = false;
  int stationFileTriedAt = 0;

  contest::StationData stationData;
  contest::LogTable logTable;
  double ownLongitude = 0, ownLatitude = 0;  // the own locator's position, radians
  CurrentQso currentQso;

  std::string serialText;
  std::string inputLine;
  std::string lastShownTime = " ";

  std::optional<ItemNotice> itemNotice;
  // A locator outside the home fields was taken this run, and the message row
  // said how such an item is typed as a call.
  bool farLocatorNoted = false;

  bool printerOn = false;
  // Why printing went off by itself (CP437): the printer's line in the
  // message row says it until printing is switched on or off again.
  std::string printerOffNotice;
  // Printing was asked for and the printer's thread has not answered yet;
  // when it answers "on line" the message row says printerOnNotice.
  bool printerSearching = false;
  std::string printerOnNotice;
  bool convertToUtc = false;
  std::int16_t utcOffsetHours = 0;
  bool formHighlight = false;

  PositionState position;

  bool commitRequested = false;
  bool quitRequested = false;
  bool classifyPending = true;
};

}  // namespace logger
