// The clock of the entry form: the date and time of the contact being entered,
// in local time or universal time, and the serial number text.
#pragma once

#include <cstdint>

#include "logger/logger_state.h"
#include "units/console/console.h"

namespace logger {

// Local date and time moved back by `offsetHours` on the real calendar (month
// lengths, leap years, year ends; any offset, negative ones included).
units::LocalTime shiftedByHours(const units::LocalTime& t, int offsetHours);

// The difference of the local time `t` from universal time as the system's
// time zone gives it at that moment, in whole hours towards zero (the hours
// the conversion subtracts): 1 in Central European winter, 2 in summer, 0 on a
// machine set to UTC, 5 for +5:30.
std::int16_t systemUtcOffsetHours(const units::LocalTime& t);

// Stamps currentQso.date and .time from the console's clock and redraws them
// when the time text differs from the one last shown.
void updateClock(units::Console& con, LoggerState& st);
void showClock(units::Console& con, LoggerState& st);

// Makes the next clock pass draw date and time even within the same minute.
inline void forceClockRedraw(LoggerState& st) { st.lastShownTime.assign(1, ' '); }

// serialText from stationData.entryCounter (contest::serialText).
void buildSerialText(LoggerState& st);

}  // namespace logger
