// The operating position: the rotator's heading, the locator from earlier
// contests, the calls offered while a call is typed and the contest at a
// glance, in the right part of the entry form (columns 49-77 of rows 6-17 of
// the form window), whose last row names the keys that apply: F2 takes the
// earlier locator in, F7 turns the antenna to the bearing. Without a rotator,
// a history or a call file nothing of it is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logger/logger_state.h"
#include "units/console/console.h"

namespace logger {

constexpr int kPositionColumn = 49, kPositionWidth = 29;
constexpr int kPositionTop = 6, kPositionBottom = 17;
constexpr int kRotatorRow = 6, kEarlierRow = 7, kOffersTop = 8, kOffersBottom = 13;
constexpr int kGlanceRow = 14, kLongestRow = 15;
constexpr std::size_t kOffersPerRow = 2;
constexpr int kOfferWidth = 14;

// The area's colours: labels brown as the form's, values yellow, a call
// already in the log light red as a duplicate.
constexpr std::uint8_t kAreaLabel = 0x06, kAreaValue = 0x0E, kAreaWorked = 0x0C;

// A piece of a row of the area in its attribute.
struct AreaPiece {
  std::string text;  // CP437
  std::uint8_t attribute;
};

// One row of the area: blanks, then the pieces, cut at the area's end.
void drawAreaRow(units::Console& con, int row, const std::vector<AreaPiece>& pieces);

// After the start-up dialog: TARVIK_ROTATOR, TARVIK_RIG, the call file (TARVIK_CALLS, or
// MASTER.SCP of hamradio-files), the earlier contests (read in the
// background); a setting not understood or a file that cannot be read is a
// notice in the message row.
void startPosition(units::Console& con, LoggerState& st);

// Whether the area is in use: a rotator, earlier contests or a call file.
bool positionShown(const LoggerState& st);

// Whether the history or the call file is still being read in the background.
bool readingInBackground(const LoggerState& st);

// Draws the whole area from the state; the cursor and attribute stay.
void drawPosition(units::Console& con, LoggerState& st);

// While an item is typed: the calls holding it, from its third character on.
void offerCalls(units::Console& con, LoggerState& st);

// An idle pass: the history once read, the rotator's heading and its
// switching off, the rig (noteRig), the figures when the minute changes.
void notePosition(units::Console& con, LoggerState& st);

// After an item: the earlier locator of a new call, then F2 and F7; the
// offers go.
void afterItem(units::Console& con, LoggerState& st);

// The text of the earlier locator: "früher JO50WS (mai, 3x)", CP437.
std::string earlierText(const EarlierLocator& earlier);

}  // namespace logger
