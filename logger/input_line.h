// The input line of the entry form: one typed item per call, ended by Enter,
// Esc or any extended key; F1, F5 and Alt+F10 act on the way.
#pragma once

#include <string>

#include "logger/logger_state.h"
#include "units/console/console.h"

namespace logger {

constexpr std::size_t kInputLineMax = 22;

// Reads one item into st.inputLine; may set commitRequested or quitRequested
// and switches the printer echo on F5.
void readInputLine(units::Console& con, LoggerState& st);

// The Backspace step: removes the last character from the line and the screen.
void eraseLastCharacter(units::Console& con, LoggerState& st);

// F5: the printer echo off, or on once the printer's thread answers "on
// line"; meanwhile the message row says that the printer is looked for.
void togglePrinter(units::Console& con, LoggerState& st);

// Hands the printer's thread the request to switch printing on; its answer
// is taken by notePrinterAnswer, and `onNotice` is the message row's then.
void requestPrinter(LoggerState& st, std::string onNotice);

// The printer's answer to a request, once it came: printing is on, or the
// message row says why not where the printer told a reason. The cursor and
// attribute stay as they were.
void notePrinterAnswer(units::Console& con, LoggerState& st);

}  // namespace logger
