// The distance of the contact being entered: its points, their text in the
// log's column and the distance shown in the form.
#pragma once

#include <string>
#include <string_view>

#include "contest/locator_geometry.h"
#include "logger/logger_state.h"
#include "units/console/console.h"

namespace logger {

// The geometry is the contest library's; the logger names it as its own.
using contest::distanceKm;
using contest::locatorToPosition;
using contest::pointsBetween;
using contest::Position;

// The points right-aligned in five characters.
std::string pointsTextFor(int points);

// Sets currentQso.points and .pointsText from the two positions and shows the
// distance in the form.
void computeDistance(units::Console& con, LoggerState& st);

}  // namespace logger
