// The keys' escape sequences of the terminals (xterm, VTE, tmux, rxvt, the
// Linux console) with their modifier forms, and the DOS keys they stand for:
// the extended keys as the BIOS gave them, Alt with a character key, and the
// control bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "units/console/key.h"

namespace units {

// Longer escape sequences are none we know; the rest of one is swallowed.
inline constexpr std::size_t kMaxSequence = 24;

enum class SequenceStatus : std::uint8_t { Incomplete, Done, Broken };

struct ParsedSequence {
  SequenceStatus status;
  std::optional<Key> key;  // Done without a key: a sequence no key stands for
};

// `seq` starts with ESC [ or ESC O, or with ESC ESC [ / ESC ESC O (Meta as
// Esc, which adds Alt to the key).
ParsedSequence parseSequence(std::string_view seq);
// Whether `b` after an Esc begins a sequence: [ (CSI) or O (SS3).
bool isIntroducer(std::uint8_t b);
// The DOS scan code of Alt with the key of a printable character, on the US
// layout the BIOS counts by: letters, digits and the punctuation keys, a
// shifted character as its key (Alt+! is Alt+1), the space bar 57.
std::optional<std::uint8_t> altScan(std::uint8_t c);
// The key of a byte below 0x80 outside a sequence.
Key asciiKey(std::uint8_t b);

}  // namespace units
