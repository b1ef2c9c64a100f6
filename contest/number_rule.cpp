/*
 * Reads a text once from left to right into a magnitude and applies the sign last; the first
 * character that does not fit ends the conversion with value 0.
 */
#include "contest/number_rule.h"

#include <cstdint>

namespace contest {
namespace {

int digitValue(char c, int base) {
  int value = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                     : -1;
  return value < base ? value : -1;
}

}  // namespace

NumberConversion convertNumber(std::string_view text) {
  auto failAt = [](std::size_t index) { return NumberConversion{0, static_cast<int>(index) + 1}; };
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return failAt(text.size());
  bool negative = text[i] == '-';
  if (negative || text[i] == '+') ++i;
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // A text that ends after the sign or "$" fails one past its end: "-$" gives place 3.
  if (i == text.size()) return failAt(i);
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    int digit = digitValue(text[i], base);
    if (digit < 0) return failAt(i);
    magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    // Testing after every digit keeps the 64-bit magnitude from wrapping, however long the text
    // is.
    if (magnitude > limit) return failAt(i);
  }
  long value = static_cast<long>(magnitude);
  return {negative ? -value : value, 0};
}

}  // namespace contest
