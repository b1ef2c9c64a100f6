#include "units/console/key_decoder.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "units/console/key_sequences.h"
#include "units/console/terminal_caps.h"
#include "units/text/cp437.h"

namespace units {

using control::kEsc;

std::vector<Key> KeyDecoder::read(std::string_view bytes) {
  std::vector<Key> out;
  if (state_ == State::Escape && !bytes.empty() && !continuesPending(bytes)) {
    resolveOnTimeout(out);
    afterEsc(out, 0);
  }
  for (char c : bytes) step(static_cast<std::uint8_t>(c), out);
  return out;
}

std::vector<Key> KeyDecoder::feed(std::uint8_t byte) {
  std::vector<Key> out;
  step(byte, out);
  return out;
}

void KeyDecoder::step(std::uint8_t byte, std::vector<Key>& out) {
  const std::size_t from = out.size();
  sinceLastByteMs_ = 0;
  switch (state_) {
    case State::Ground:
      groundByte(byte, out);
      break;
    case State::Escape:
      escapeByte(byte, out);
      break;
    case State::Discard:
      discardByte(byte, out);
      break;
    case State::Utf8:
      utf8Byte(byte, out);
      break;
  }
  afterEsc(out, from);
}

// Whether `bytes` begin with the rest of the pending sequence, making a key
// we know, with nothing after it but another escape sequence: a terminal's
// write split over two reads. What an operator types after an Esc (a letter,
// the O and H of a call, another Esc, Esc and a key) continues nothing.
bool KeyDecoder::continuesPending(std::string_view bytes) const {
  // Where [ or O stands: after one Esc, or after two (Meta sent as Esc).
  const std::size_t introducer =
      pending_.size() > 1 && static_cast<std::uint8_t>(pending_[1]) == kEsc ? 2 : 1;
  std::string sequence = pending_;
  for (std::size_t i = 0; i < bytes.size() && sequence.size() < kMaxSequence; ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte < 0x20 || byte >= 0x7f) return false;
    sequence += bytes[i];
    if (sequence.size() == introducer + 1 && !isIntroducer(byte)) return false;
    ParsedSequence p = parseSequence(sequence);
    if (p.status != SequenceStatus::Incomplete)
      return p.key && (i + 1 == bytes.size() || static_cast<std::uint8_t>(bytes[i + 1]) == kEsc);
  }
  return false;
}

// F10 as the next key after an Esc, soon enough, becomes Alt+F10; `from`: the
// first key in `out` not looked at yet.
void KeyDecoder::afterEsc(std::vector<Key>& out, std::size_t from) {
  for (std::size_t i = from; i < out.size(); ++i) {
    Key& k = out[i];
    bool escBefore = sinceEscKeyMs_ >= 0 && sinceEscKeyMs_ <= kEscThenF10Ms;
    if (escBefore && k == Key::extended(scan::kF10)) k = Key::extended(scan::kAltF10);
    sinceEscKeyMs_ = k == Key::plain(27) ? 0 : -1;
  }
}

std::vector<Key> KeyDecoder::idle(int elapsedMs) {
  std::vector<Key> out;
  if (sinceEscKeyMs_ >= 0) sinceEscKeyMs_ += std::clamp(elapsedMs, 0, kEscThenF10Ms + 1 - sinceEscKeyMs_);
  if (state_ == State::Ground) return out;
  // Below the timeout until now, so a step capped at it decides the same and
  // cannot overflow on a very long pause.
  const int timeLeft = kEscapeTimeoutMs - sinceLastByteMs_;
  sinceLastByteMs_ += std::clamp(elapsedMs, 0, kEscapeTimeoutMs);
  if (sinceLastByteMs_ >= kEscapeTimeoutMs) {
    resolveOnTimeout(out);
    afterEsc(out, 0);
    // An Esc resolved here was typed at the timeout; the rest of the pause
    // came after it.
    if (sinceEscKeyMs_ == 0) sinceEscKeyMs_ = std::clamp(elapsedMs - timeLeft, 0, kEscThenF10Ms + 1);
  }
  return out;
}

int KeyDecoder::timeoutLeft() const {
  if (state_ == State::Ground) return -1;
  return std::max(kEscapeTimeoutMs - sinceLastByteMs_, 0);
}

void KeyDecoder::reset() {
  state_ = State::Ground;
  pending_.clear();
  utf8Missing_ = 0;
}

void KeyDecoder::groundByte(std::uint8_t byte, std::vector<Key>& out) {
  if (byte == kEsc) {
    state_ = State::Escape;
    pending_.assign(1, static_cast<char>(kEsc));
  } else if (byte < 0x80) {
    out.push_back(asciiKey(byte));
  } else if (latin1_) {
    // Glyphs that share a code with a control would act as one (as for UTF-8).
    std::optional<std::uint8_t> code = latin1ToCp437(byte);
    if (code && *code >= 0x20 && *code != 0x7f) out.push_back(Key::plain(*code));
  } else {
    // A UTF-8 lead byte: C2-DF one more, E0-EF two, F0-F4 three; others are invalid.
    int missing = byte >= 0xc2 && byte <= 0xdf   ? 1
                  : byte >= 0xe0 && byte <= 0xef ? 2
                  : byte >= 0xf0 && byte <= 0xf4 ? 3
                                                 : 0;
    if (missing == 0) return;
    state_ = State::Utf8;
    utf8Length_ = missing + 1;
    utf8Missing_ = missing;
    utf8Char_ = byte & (0x3f >> missing);
  }
}

void KeyDecoder::escapeByte(std::uint8_t byte, std::vector<Key>& out) {
  bool escOnly = pending_.size() == 1;
  bool metaOnly = pending_.size() == 2 && static_cast<std::uint8_t>(pending_[1]) == kEsc;
  if (escOnly || metaOnly) {
    if (isIntroducer(byte) || (escOnly && byte == kEsc)) {
      pending_ += static_cast<char>(byte);
      return;
    }
    // Esc and a character together: Alt with its key (Meta as Esc).
    if (std::optional<std::uint8_t> alt = altScan(byte)) {
      if (metaOnly) out.push_back(Key::plain(kEsc));
      out.push_back(Key::extended(*alt));
      reset();
      return;
    }
    // Esc followed by a key of its own: the Esc counts alone, the rest anew.
    out.push_back(Key::plain(kEsc));
    reset();
    if (metaOnly) {
      state_ = State::Escape;
      pending_.assign(1, static_cast<char>(kEsc));
      escapeByte(byte, out);
    } else {
      groundByte(byte, out);
    }
    return;
  }
  if (byte < 0x20 || byte >= 0x7f) {  // breaks the sequence; the byte is a key of its own
    reset();
    groundByte(byte, out);
    return;
  }
  pending_ += static_cast<char>(byte);
  ParsedSequence p = parseSequence(pending_);
  if (p.status == SequenceStatus::Incomplete) {
    if (pending_.size() >= kMaxSequence) {
      pending_.clear();
      state_ = State::Discard;
    }
    return;
  }
  if (p.key) out.push_back(*p.key);
  reset();
}

void KeyDecoder::discardByte(std::uint8_t byte, std::vector<Key>& out) {
  if (byte >= 0x20 && byte <= 0x3f) return;
  reset();
  if (byte < 0x20 || byte > 0x7e) groundByte(byte, out);  // a final byte ends it silently
}

void KeyDecoder::utf8Byte(std::uint8_t byte, std::vector<Key>& out) {
  if ((byte & 0xc0) != 0x80) {  // the character was cut off: drop it, take the byte anew
    reset();
    groundByte(byte, out);
    return;
  }
  utf8Char_ = (utf8Char_ << 6) | (byte & 0x3f);
  if (--utf8Missing_ > 0) return;
  reset();
  // Overlong forms and surrogates are no characters.
  constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (utf8Char_ < kMinimum[utf8Length_] || (utf8Char_ >= 0xd800 && utf8Char_ <= 0xdfff) ||
      utf8Char_ > 0x10ffff)
    return;
  // Glyphs that share a code with a control (the note is 13) would act as one.
  auto code = unicodeToCp437(utf8Char_);
  if (code && *code >= 0x20 && *code != 0x7f) out.push_back(Key::plain(*code));
}

void KeyDecoder::resolveOnTimeout(std::vector<Key>& out) {
  if (state_ == State::Escape) {
    // Esc, Esc Esc and Esc + [ or O are keys typed alone; a longer start of a
    // sequence is a broken sequence and dropped.
    std::size_t escs = pending_.find_first_not_of(static_cast<char>(kEsc));
    if (escs == std::string::npos) escs = pending_.size();
    if (pending_.size() - escs <= 1) {
      std::optional<std::uint8_t> alt;
      if (escs < pending_.size()) alt = altScan(static_cast<std::uint8_t>(pending_[escs]));
      // Esc + [ and Esc + O alone are Alt+[ and Alt+O.
      for (std::size_t i = alt ? 1 : 0; i < escs; ++i) out.push_back(Key::plain(kEsc));
      if (alt) {
        out.push_back(Key::extended(*alt));
      } else if (escs < pending_.size()) {
        out.push_back(Key::plain(static_cast<std::uint8_t>(pending_[escs])));
      }
    }
  }
  reset();
}

}  // namespace units
