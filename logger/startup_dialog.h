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

// Finds the two files of st.contestName whatever their letter case, locks the
// contest (its lock file, and the log when it exists) and proves the folder
// writable; FatalError when the name
// cannot hold two files, the contest is open in another logger, or a file or
// the folder cannot be written.
void openContest(LoggerState& st);

void setUpNewContest(units::Console& con, LoggerState& st);
void resumeContest(units::Console& con, LoggerState& st);

// The hours typed for the time difference: empty or not a number at its first
// character gives the offered hours; any other text that is not a number gives 0.
std::int16_t utcOffsetFromText(std::string_view typed, std::int16_t offeredHours);

// The question for the time difference with the offered hours, its colon in
// the same column for any number.
std::string utcDifferencePrompt(int offeredHours);

// The contest name given on the command line, as CP437: read as UTF-8 on a
// UTF-8 terminal and as Latin-1 on an 8-bit one, as typed keys are. Nothing
// where a byte does not belong to that set or a character has no CP437 code:
// the name would lose it.
std::optional<std::string> contestNameFromArgument(std::string_view argument, bool utf8Terminal);

}  // namespace logger
