// The one conversion of a text to a whole number that both programs use: the
// station file's counters, the typed time difference, the points column of
// the log and the prefix lengths of the country file.
#pragma once

#include <string_view>

namespace contest {

// errorPosition is 0 on success, else the 1-based place of the first character
// that does not fit (skipped blanks counted), or the place after the end when
// the text ends too early; value is then 0.
struct NumberConversion {
  long value;
  int errorPosition;
};

// Leading blanks, an optional sign, then decimal digits or "$" and hexadecimal
// digits, and nothing after them. The value must lie in the 32-bit signed
// range; the digit that would leave it is where the conversion fails.
NumberConversion convertNumber(std::string_view text);

}  // namespace contest
