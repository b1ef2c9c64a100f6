// The start-up dialog: names the contest, sets it up or resumes it, and asks
// for the printer echo and the conversion to universal time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "logger/logger_state.h"
#include "units/console/console.h"

namespace logger {

// Runs once after the opening effect, in the window inside its frame. Returns
// with both contest files closed (the log held locked for the run), the cursor
// hidden and the normal attribute.
void runStartupDialog(units::Console& con, LoggerState& st);

// Proves the folder writable, locks the contest (its lock file, whatever the
// letter case of the name, and the log when it exists), finds its two files
// whatever their letter case and removes what killed runs left beside them;
// FatalError when the name is too long, the contest is open in another
// logger, or a file or the folder cannot be written.
void openContest(LoggerState& st);

void setUpNewContest(units::Console& con, LoggerState& st);
void resumeContest(units::Console& con, LoggerState& st);

// The hours typed for the time difference: empty or not a number at its first
// character gives the offered hours; any other text that is not a number gives 0.
std::int16_t utcOffsetFromText(std::string_view typed, std::int16_t offeredHours);

// The question for the time difference with the offered hours, its colon in
// the same column for any number.
std::string utcDifferencePrompt(int offeredHours);

}  // namespace logger
