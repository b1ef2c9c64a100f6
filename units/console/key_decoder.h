// Terminal input bytes to DOS keys. The decoder does no I/O and reads no clock:
// the caller feeds every byte as it arrives and reports the time that passed,
// so a lone Esc is told from the start of a sequence by elapsed time alone.
// Esc and a character key in one go is Alt with that key (Meta sent as Esc):
// the DOS extended key of Alt and the key, as the BIOS gave it.
// Invariant: every byte fed ends up in exactly one of three places: a key, the
// pending sequence, or dropped as part of something no key stands for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "units/console/key.h"

namespace units {

class KeyDecoder {
 public:
  // A pending Esc or incomplete sequence is resolved this long after its last byte.
  static constexpr int kEscapeTimeoutMs = 50;
  // An Esc key followed by F10 within this time is Alt+F10: "Esc, then F10" at
  // a person's pace, where the desktop takes Alt+F10 for itself.
  static constexpr int kEscThenF10Ms = 2000;

  std::vector<Key> feed(std::uint8_t byte);
  // Reports `elapsedMs` milliseconds since the previous call without a new
  // byte; the caller reports the time before each byte too.
  std::vector<Key> idle(int elapsedMs);
  // Milliseconds until a pending Esc or sequence is resolved; -1 when none is.
  int timeoutLeft() const;
  // An 8-bit terminal: bytes from 0x80 on are Latin-1 letters (C1 controls
  // are dropped), not UTF-8.
  void setLatin1(bool latin1) { latin1_ = latin1; }

 private:
  enum class State : std::uint8_t { Ground, Escape, Discard, Utf8 };

  void groundByte(std::uint8_t byte, std::vector<Key>& out);
  void escapeByte(std::uint8_t byte, std::vector<Key>& out);
  void discardByte(std::uint8_t byte, std::vector<Key>& out);
  void utf8Byte(std::uint8_t byte, std::vector<Key>& out);
  void resolveOnTimeout(std::vector<Key>& out);
  void reset();
  void afterEsc(std::vector<Key>& out);

  State state_ = State::Ground;
  std::string pending_;  // an escape sequence so far, from its first ESC
  char32_t utf8Char_ = 0;
  int utf8Length_ = 0;
  int utf8Missing_ = 0;
  int sinceLastByteMs_ = 0;
  int sinceEscKeyMs_ = -1;  // since the last key was an Esc; -1: it was not
  bool latin1_ = false;
};

}  // namespace units
