/*
 * Upper-cases text byte by byte after cutting it to kMaxText, with ASCII letters going through
 * upperCaseLetter() and umlauts through a switch.
 */
#include "units/text/upper_case.h"

#include <algorithm>

namespace units {
namespace {

constexpr std::size_t kMaxText = 255;

char upperCaseChar(char ch) {
  // Where char is signed, 0x84 would be -124 and match no case label.
  auto code = static_cast<unsigned char>(ch);
  if (upperCaseLetter(code) != code) return static_cast<char>(upperCaseLetter(code));
  switch (code) {
    case 0x84:
      return '\x8E';  // ä -> Ä
    case 0x94:
      return '\x99';  // ö -> Ö
    case 0x81:
      return '\x9A';  // ü -> Ü
    default:
      return ch;
  }
}

}  // namespace

std::string upperCaseText(std::string_view text) {
  std::string result(text.substr(0, kMaxText));
  std::transform(result.begin(), result.end(), result.begin(), upperCaseChar);
  return result;
}

}  // namespace units
