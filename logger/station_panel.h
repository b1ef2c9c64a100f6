// The station in the operating position, in the rows of the calls offered
// while none are: for the call taken, the station's bands it is already
// logged on, with the locator it gave there, and those to ask it to QSY to;
// without a call, the station at a glance, a row per band and one for all.
#pragma once

#include "logger/logger_state.h"
#include "units/console/console.h"

namespace logger {

// Draws those rows; false, with nothing drawn, while the station has no
// other band to show.
bool drawStationRows(units::Console& con, LoggerState& st);

}  // namespace logger
