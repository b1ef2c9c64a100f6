// The distance of the contact being entered: its points from the own and the
// partner's position (contest/locator.h), shown in the entry form.
#pragma once

#include "contest/locator.h"
#include "logger/logger_state.h"
#include "units/console/console.h"

namespace logger {

// Sets currentQso.points, .pointsText and .bearing from the two positions and
// shows the distance and the beam heading in the form.
void computeDistance(units::Console& con, LoggerState& st);

// Whole degrees with the degree sign, CP437: "195\xF8".
std::string bearingText(int degrees);

}  // namespace logger
