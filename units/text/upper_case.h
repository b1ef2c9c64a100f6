// Upper-casing of CP437 texts, German umlauts included. Pure function, no state.
#pragma once

#include <string>
#include <string_view>

namespace units {

// a-z become A-Z, ä ö ü become Ä Ö Ü; every other character (ß, accented
// letters, digits) stays. A text holds at most 255 characters: anything beyond
// is cut off, as when it is stored.
std::string upperCaseText(std::string_view text);

// The plain fold of a key code: a-z become A-Z, every other code (umlauts
// included) stays.
constexpr int upperCaseLetter(int code) { return code >= 'a' && code <= 'z' ? code - 32 : code; }

}  // namespace units
