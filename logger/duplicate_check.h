// The duplicate check: a callsign already in the log is shown with its earlier
// record, sounds the sweep and is marked, so its contact scores nothing.
#pragma once

#include <string>
#include <string_view>

#include "logger/logger_state.h"
#include "units/console/console.h"

namespace logger {

// Drops a portable suffix of a slash and one or two characters ("/P", "/MM"),
// by the rule of contest/call_key.h.
std::string removeCallSuffix(std::string_view call);

// Whether `call` (padded or not) matches a logged contact, as checkDuplicate
// compares, without showing anything.
bool callIsLogged(const LoggerState& st, std::string_view call);

// Compares currentQso.call (unpadded) with every logged contact; on each match
// shows the record in light red and sounds the sweep. Leaves light red blinking
// selected after a match.
void checkDuplicate(units::Console& con, LoggerState& st);

}  // namespace logger
