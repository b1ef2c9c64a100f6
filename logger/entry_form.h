// The logger's fixed screens: the title screen, the key legend and the entry
// form. Form positions are (column, row) in the form window, columns 2-79 and
// rows 2-23 of the screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "logger/logger_state.h"
#include "units/console/console.h"

namespace logger {

constexpr units::Rect kFormWindow{2, 2, 79, 23};
// The key legend's window: the whole screen but its last column.
constexpr units::Rect kLegendWindow{1, 1, 79, 25};

constexpr int kValueColumn = 26;
constexpr int kRecordColumn = 6, kRecordRow = 2;
constexpr int kCallRow = 7, kDateRow = 9, kTimeRow = 10;
constexpr int kRigRow = 11;  // the rig's frequency and mode, only while a rig is set
constexpr int kSentRow = 12, kReceivedRow = 13, kLocatorRow = 15, kDistanceRow = 16;
constexpr int kBearingRow = 17;
constexpr int kInputColumn = 17, kInputRow = 20;
constexpr int kMessageColumn = 7, kMessageRow = 22;
// Room in the message row: from its column to the form window's last but one.
constexpr std::size_t kNoticeWidth = 71;

// Shows the banner and waits for a key; expects brown on blue and the whole
// screen as window, returns with the normal attribute.
void showTitleScreen(units::Console& con);

// The key legend on the bottom row of the screen.
void drawKeyLegend(units::Console& con);

// Clears the form window and draws labels, separators, serial number, score,
// printer notice and the "Eingabe : " prompt; the cursor ends at the input line.
void drawEntryForm(units::Console& con, const LoggerState& st);

// Writes `notice` into the message row in the current attribute after
// clearing the whole row, so nothing of an earlier notice stays; cut to the
// row's width. The cursor is left after it.
void showNotice(units::Console& con, std::string_view notice);
// The printer's line in the message row: printing on, or why it went off by
// itself; blank otherwise (CP437).
std::string printerLine(const LoggerState& st);

// The message row as it stands, from its column on (kNoticeWidth characters).
std::string messageRowText(const units::Console& con);

// A notice about an item of `kind`, in low intensity; the cursor and the
// attribute stay as they were.
void showItemNotice(units::Console& con, LoggerState& st, ItemKind kind, std::string_view notice);

// An item of `kind` was taken: its notice goes, if it still stands (the
// printer's line comes back while printing is on).
void clearItemNotice(units::Console& con, LoggerState& st, ItemKind kind);

}  // namespace logger
