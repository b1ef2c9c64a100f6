// Terminal input bytes to DOS keys. The decoder does no I/O and reads no clock:
// the caller hands it the bytes of each read from the terminal as they come and
// reports the time that passed. A terminal sends each key in one write, so one
// read brings a whole key: Esc and a character key in one read is Alt with that
// key (Meta sent as Esc), the DOS extended key of Alt and the key, as the BIOS
// gave it. An Esc that ends a read is an Esc key of its own, whatever follows
// and however soon; only the rest of a key's sequence, split by the terminal's
// write over two reads, continues it.
// Invariant: every byte read ends up in exactly one of three places: a key, the
// pending sequence, or dropped as part of something no key stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "units/console/key.h"

namespace units {

class KeyDecoder {
 public:
  // An Esc or incomplete sequence at the end of a read is resolved this long
  // after it when no more bytes come.
  static constexpr int kEscapeTimeoutMs = 50;
  // An Esc key followed by F10 within this time is Alt+F10: "Esc, then F10" at
  // a person's pace, where the desktop takes Alt+F10 for itself.
  static constexpr int kEscThenF10Ms = 2000;

  // The bytes of one read. A sequence left pending by the read before is
  // continued only when `bytes` are its rest (a key's sequence that ends
  // there or where another Esc begins); otherwise it is resolved as on its
  // timeout first, a lone Esc as the Esc key, and `bytes` are taken anew.
  std::vector<Key> read(std::string_view bytes);
  // One more byte of the read in progress, as read() takes each of its bytes.
  std::vector<Key> feed(std::uint8_t byte);
  // Reports `elapsedMs` milliseconds since the previous call without a new
  // byte; the caller reports the time before each read too.
  std::vector<Key> idle(int elapsedMs);
  // Milliseconds until a pending Esc or sequence is resolved; -1 when none is.
  int timeoutLeft() const;
  // An 8-bit terminal: bytes from 0x80 on are Latin-1 letters (C1 controls
  // are dropped), not UTF-8.
  void setLatin1(bool latin1) { latin1_ = latin1; }

 private:
  enum class State : std::uint8_t { Ground, Escape, Discard, Utf8 };

  void step(std::uint8_t byte, std::vector<Key>& out);
  bool continuesPending(std::string_view bytes) const;
  void groundByte(std::uint8_t byte, std::vector<Key>& out);
  void escapeByte(std::uint8_t byte, std::vector<Key>& out);
  void discardByte(std::uint8_t byte, std::vector<Key>& out);
  void utf8Byte(std::uint8_t byte, std::vector<Key>& out);
  void resolveOnTimeout(std::vector<Key>& out);
  void reset();
  void afterEsc(std::vector<Key>& out, std::size_t from);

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
