// The input line of the entry form: one typed item per call, ended by Enter,
// Esc or any extended key; F1, F5 and Alt+F10 act on the way.
#pragma once

#include "logger/logger_state.h"
#include "units/console/console.h"

namespace logger {

constexpr std::size_t kInputLineMax = 22;

// Reads one item into st.inputLine; may set commitRequested or quitRequested
// and switches the printer echo on F5.
void readInputLine(units::Console& con, LoggerState& st);

// The Backspace step: removes the last character from the line and the screen.
void eraseLastCharacter(units::Console& con, LoggerState& st);

// F5: the printer echo off, or on after a status query that says "on line".
void togglePrinter(units::Console& con, LoggerState& st);

}  // namespace logger
