// The sixteen text colours of the DOS palette and the blink bit, as the text
// console and the evaluator's line console take them. A colour with Blink
// added is a foreground that blinks; backgrounds use Black to LightGrey.
#pragma once

#include <cstdint>

namespace units {

enum class DosColour : std::uint8_t {
  Black = 0,
  Blue = 1,
  Green = 2,
  Cyan = 3,
  Red = 4,
  Magenta = 5,
  Brown = 6,
  LightGrey = 7,
  DarkGrey = 8,
  LightBlue = 9,
  LightGreen = 10,
  LightCyan = 11,
  LightRed = 12,
  LightMagenta = 13,
  Yellow = 14,
  White = 15,
  Blink = 128,
};

// A colour with the blink bit: DosColour::LightRed | DosColour::Blink.
constexpr DosColour operator|(DosColour colour, DosColour blink) {
  return static_cast<DosColour>(static_cast<std::uint8_t>(colour) | static_cast<std::uint8_t>(blink));
}

// The attribute byte of a foreground on a background: the foreground's colour
// in bits 0-3, its blinking in bit 7 (any value of 16 or more blinks), the
// background's colour 0-7 in bits 4-6.
constexpr std::uint8_t textAttribute(DosColour foreground, DosColour background) {
  const int fg = static_cast<int>(foreground);
  const int bg = static_cast<int>(background);
  return static_cast<std::uint8_t>((fg & 0x0F) | (fg >= 16 ? 0x80 : 0) | ((bg & 0x07) << 4));
}

}  // namespace units
