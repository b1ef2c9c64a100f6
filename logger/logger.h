// The logger from the title screen to the closing effect, on a ready console.
#pragma once

#include "logger/logger_state.h"
#include "units/console/console.h"

namespace logger {

// Title screen, opening effect, start-up dialog, key legend, entry form, the
// main loop until Alt+F10, closing effect.
void runLogger(units::Console& con, LoggerState& st);

// One pass of the main loop: the clock while idle, one input line, then the
// commit, the end or the classification of the typed item.
void runMainLoopPass(units::Console& con, LoggerState& st);

}  // namespace logger
