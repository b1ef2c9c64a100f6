// One key as the programs see it: a CP437 character, an extended key (its scan
// code; readKey gives 0 first, then the code) or Ctrl+Break.
#pragma once

#include <cstdint>
#include <ostream>

namespace units {

struct Key {
  enum class Kind : std::uint8_t { Char, Extended, Break };
  Kind kind = Kind::Char;
  std::uint8_t value = 0;

  static constexpr Key plain(std::uint8_t c) { return {Kind::Char, c}; }
  static constexpr Key extended(std::uint8_t scan) { return {Kind::Extended, scan}; }
  static constexpr Key ctrlBreak() { return {Kind::Break, 0}; }
  friend constexpr bool operator==(const Key&, const Key&) = default;
};

// Codes of the control keys the programs read as plain characters.
namespace control {
constexpr std::uint8_t kBackspace = 8, kEnter = 13, kCtrlY = 25, kEsc = 27;
}  // namespace control

// Scan codes of the extended keys the programs use.
namespace scan {
constexpr std::uint8_t kF1 = 59, kF2 = 60, kF5 = 63, kF7 = 65, kF10 = 68;
constexpr std::uint8_t kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104, kAltF10 = 113;
constexpr std::uint8_t kF11 = 133, kF12 = 134;
constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77;
constexpr std::uint8_t kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
}  // namespace scan

inline std::ostream& operator<<(std::ostream& os, const Key& k) {
  switch (k.kind) {
    case Key::Kind::Char:
      return os << "Key::plain(" << int(k.value) << ")";
    case Key::Kind::Extended:
      return os << "Key::extended(" << int(k.value) << ")";
    case Key::Kind::Break:
      return os << "Key::ctrlBreak()";
  }
  return os;
}

}  // namespace units
