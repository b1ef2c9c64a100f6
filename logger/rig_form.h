// The rig on the entry form: while TARVIK_RIG names one, its frequency and
// mode stand in the form's row kRigRow ("144.300,0 USB"), read from the rig's
// view in the idle loop and drawn only when they change. Its switching off
// and on again and a frequency outside the contest's band are notices in the
// message row. Nothing here waits for the rig; without one nothing is drawn.
#pragma once

#include <optional>
#include <string>

#include "contest/bands.h"
#include "logger/logger_state.h"
#include "units/console/console.h"

namespace logger {

constexpr int kRigValueWidth = 22;  // from the value column up to the operating position's area

// After the start-up dialog: TARVIK_RIG (a setting not understood is a notice
// and no rig) and the contest's band from its contest file.
void startRig(units::Console& con, LoggerState& st);

// The row's label and the value last read, as part of the form; nothing
// without a rig. The cursor and attribute stay.
void drawRigRow(units::Console& con, const LoggerState& st);

// An idle pass: the rig's switching off and on, its frequency and mode drawn
// when they changed, and the warning while it is outside the contest's band,
// which stands in the message row whenever nothing else does.
void noteRig(units::Console& con, LoggerState& st);

// The contest's band: its contest file's, else the band of the first contact
// logged with a rig; none before either.
std::optional<contest::Band> contestBand(LoggerState& st);

// The record's rig columns for a contact committed now: the frequency and
// mode the rig gives at this moment, "" without a rig or a frequency.
std::string rigColumns(const LoggerState& st);

}  // namespace logger
