// The distance of the contact being entered: its points from the own and the
// partner's position (contest/locator.h), shown in the entry form.
#pragma once

#include "contest/locator.h"
#include "logger/logger_state.h"
#include "units/console/console.h"

namespace logger {

// Sets currentQso.points and .pointsText from the two positions and shows the
// distance in the form.
void computeDistance(units::Console& con, LoggerState& st);

}  // namespace logger
