// The classification of a typed item by its shape: locator, sent report,
// received report or callsign. An item that fits no rule is dropped silently.
#pragma once

#include "logger/logger_state.h"
#include "units/console/console.h"

namespace logger {

// True when the text holds a character above code 64 (letters, umlauts and
// the characters [ \ ] ^ _ ` { | } ~).
bool hasLetters(std::string_view text);

// Stores st.inputLine in the field its shape names, shows it in the form and
// blanks the input line.
void classifyItem(units::Console& con, LoggerState& st);

// Blanks the input field and puts the cursor at its start in high intensity.
void eraseInputField(units::Console& con);

}  // namespace logger
