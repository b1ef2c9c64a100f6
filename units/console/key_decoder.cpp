#include "units/console/key_decoder.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "units/console/terminal_caps.h"
#include "units/text/cp437.h"

namespace units {
namespace {

using control::kEsc;

// Longer escape sequences are none we know; the rest of one is swallowed.
constexpr std::size_t kMaxSequence = 24;

// Modifier bits as the terminals encode them (parameter = 1 + bits).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

enum class Named : std::uint8_t {
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Up,
  Down,
  Right,
  Left,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  BackTab,
  KeypadEnter,
};

// The DOS scan codes of a key alone and with Shift, Ctrl or Alt; index: Named.
struct ScanSet {
  std::uint8_t plain, shift, ctrl, alt;
};
constexpr ScanSet kScans[] = {
    {59, 84, 94, 104},    {60, 85, 95, 105},    {61, 86, 96, 106},  {62, 87, 97, 107},  {63, 88, 98, 108},
    {64, 89, 99, 109},    {65, 90, 100, 110},   {66, 91, 101, 111}, {67, 92, 102, 112}, {68, 93, 103, 113},
    {133, 135, 137, 139}, {134, 136, 138, 140}, {72, 72, 141, 152}, {80, 80, 145, 160}, {77, 77, 116, 157},
    {75, 75, 115, 155},   {71, 71, 119, 151},   {79, 79, 117, 159}, {73, 73, 132, 153}, {81, 81, 118, 161},
    {82, 82, 146, 162},   {83, 83, 147, 163},   {15, 15, 148, 165}, {0, 0, 0, 0},
};
static_assert(std::size(kScans) == static_cast<std::size_t>(Named::KeypadEnter) + 1);

// ESC [ n ~ (xterm, VTE, tmux, the Linux console, rxvt). rxvt and the Linux
// console send 25-34 for Shift+F3 to Shift+F10; 23 and 24 stay F11 and F12.
struct NumberKey {
  int number;
  Named key;
  int mods;
};
constexpr NumberKey kNumberKeys[] = {
    {1, Named::Home, 0},     {2, Named::Ins, 0},      {3, Named::Del, 0},      {4, Named::End, 0},
    {5, Named::PgUp, 0},     {6, Named::PgDn, 0},     {7, Named::Home, 0},     {8, Named::End, 0},
    {11, Named::F1, 0},      {12, Named::F2, 0},      {13, Named::F3, 0},      {14, Named::F4, 0},
    {15, Named::F5, 0},      {17, Named::F6, 0},      {18, Named::F7, 0},      {19, Named::F8, 0},
    {20, Named::F9, 0},      {21, Named::F10, 0},     {23, Named::F11, 0},     {24, Named::F12, 0},
    {25, Named::F3, kShift}, {26, Named::F4, kShift}, {28, Named::F5, kShift}, {29, Named::F6, kShift},
    {31, Named::F7, kShift}, {32, Named::F8, kShift}, {33, Named::F9, kShift}, {34, Named::F10, kShift},
};

// Final bytes of ESC [ ... (xterm's modified forms ESC [1;5D, rxvt's shifted
// arrows), of ESC O ... (SS3: F1-F4, application cursor keys, rxvt's Ctrl
// arrows) and of the Linux console's ESC [ [ A-E; and the rxvt finals that
// replace ~ to say the modifier.
struct FinalKey {
  char final;
  Named key;
  int mods;
};
constexpr FinalKey kCsiFinals[] = {
    {'A', Named::Up, 0},        {'B', Named::Down, 0},       {'C', Named::Right, 0},
    {'D', Named::Left, 0},      {'H', Named::Home, 0},       {'F', Named::End, 0},
    {'P', Named::F1, 0},        {'Q', Named::F2, 0},         {'R', Named::F3, 0},
    {'S', Named::F4, 0},        {'Z', Named::BackTab, 0},    {'a', Named::Up, kShift},
    {'b', Named::Down, kShift}, {'c', Named::Right, kShift}, {'d', Named::Left, kShift},
};
constexpr FinalKey kSs3Finals[] = {
    {'A', Named::Up, 0},       {'B', Named::Down, 0},        {'C', Named::Right, 0},
    {'D', Named::Left, 0},     {'H', Named::Home, 0},        {'F', Named::End, 0},
    {'P', Named::F1, 0},       {'Q', Named::F2, 0},          {'R', Named::F3, 0},
    {'S', Named::F4, 0},       {'M', Named::KeypadEnter, 0}, {'a', Named::Up, kCtrl},
    {'b', Named::Down, kCtrl}, {'c', Named::Right, kCtrl},   {'d', Named::Left, kCtrl},
};
constexpr FinalKey kLinuxFinals[] = {
    {'A', Named::F1, 0}, {'B', Named::F2, 0}, {'C', Named::F3, 0}, {'D', Named::F4, 0}, {'E', Named::F5, 0},
};
struct NumberFinal {
  char final;
  int mods;
};
constexpr NumberFinal kNumberFinals[] = {{'~', 0}, {'^', kCtrl}, {'$', kShift}, {'@', kCtrl | kShift}};

// The DOS key for a named key with modifiers; Alt wins over Ctrl over Shift.
Key dosKey(Named key, int mods) {
  if (key == Named::KeypadEnter) return Key::plain(control::kEnter);
  const ScanSet& s = kScans[static_cast<int>(key)];
  if (mods & (kAlt | kMeta)) return Key::extended(s.alt);
  if (mods & kCtrl) return Key::extended(s.ctrl);
  if (mods & kShift) return Key::extended(s.shift);
  return Key::extended(s.plain);
}

template <typename Table>
const auto* findFinal(const Table& table, char final) {
  auto it = std::find_if(std::begin(table), std::end(table), [&](const auto& e) { return e.final == final; });
  return it == std::end(table) ? nullptr : &*it;
}

// Numeric parameters "1;5"; nullopt when there is anything else in them.
std::optional<std::vector<int>> parseParams(std::string_view text) {
  std::vector<int> params{0};
  for (char c : text) {
    if (c == ';') {
      params.push_back(0);
    } else if (c >= '0' && c <= '9') {
      params.back() = std::min(params.back() * 10 + (c - '0'), 9999);
    } else {
      return std::nullopt;
    }
  }
  return params;
}

// The modifier bits of parameter `m` (absent or 1: none); nullopt if invalid.
std::optional<int> modifierBits(int m) {
  if (m == 0) return 0;
  if (m < 1 || m > 16) return std::nullopt;
  return m - 1;
}

enum class Status : std::uint8_t { Incomplete, Done, Broken };

struct Modified {
  Named key;
  int mods;
};

struct Parsed {
  Status status;
  std::optional<Modified> key;  // Done without a key: a sequence we drop
};

constexpr Parsed kIncomplete{Status::Incomplete, std::nullopt};
constexpr Parsed kUnknown{Status::Done, std::nullopt};
constexpr Parsed kBroken{Status::Broken, std::nullopt};

bool isParamByte(char c) { return c >= 0x30 && c <= 0x3f; }
bool isIntermediate(char c) { return c >= 0x20 && c <= 0x2f && c != '$'; }
bool isFinal(char c) { return (c >= 0x40 && c <= 0x7e) || c == '$'; }

// Looks up parameters and final byte: first the numbered keys (ESC [15;5~),
// then the letter keys of `letters` (ESC [1;5D).
template <std::size_t N>
Parsed lookUp(std::string_view params, char final, const FinalKey (&letters)[N]) {
  auto p = parseParams(params);
  if (!p) return kUnknown;
  if (const NumberFinal* nf = findFinal(kNumberFinals, final)) {
    auto mods = modifierBits(p->size() > 1 ? (*p)[1] : 0);
    auto it = std::find_if(std::begin(kNumberKeys), std::end(kNumberKeys),
                           [&](const NumberKey& k) { return k.number == (*p)[0]; });
    if (!mods || it == std::end(kNumberKeys) || p->size() > 2) return kUnknown;
    return {Status::Done, Modified{it->key, *mods | it->mods | nf->mods}};
  }
  const FinalKey* k = findFinal(letters, final);
  // ESC [1;5D carries the modifier second, old SS3 forms like ESC O 5 P first.
  auto mods = modifierBits(p->size() > 1 ? (*p)[1] : (*p)[0]);
  if (!mods || k == nullptr || p->size() > 2) return kUnknown;
  return {Status::Done, Modified{k->key, *mods | k->mods}};
}

// A CSI body (after ESC [): parameters, intermediates, one final byte.
Parsed parseCsi(std::string_view body) {
  if (!body.empty() && body[0] == '[') {  // the Linux console's F1-F5
    if (body.size() < 2) return kIncomplete;
    const FinalKey* k = findFinal(kLinuxFinals, body[1]);
    return k ? Parsed{Status::Done, Modified{k->key, 0}} : kUnknown;
  }
  std::size_t i = 0;
  while (i < body.size() && isParamByte(body[i])) ++i;
  std::size_t paramEnd = i;
  while (i < body.size() && isIntermediate(body[i])) ++i;
  if (i == body.size()) return kIncomplete;
  if (!isFinal(body[i])) return kBroken;
  if (i != paramEnd) return kUnknown;  // intermediates: no key of ours
  return lookUp(body.substr(0, paramEnd), body[i], kCsiFinals);
}

// An SS3 body (after ESC O): optional parameters, one final byte.
Parsed parseSs3(std::string_view body) {
  std::size_t i = 0;
  while (i < body.size() && isParamByte(body[i])) ++i;
  if (i == body.size()) return kIncomplete;
  if (body[i] < 0x40 || body[i] > 0x7e) return kBroken;
  if (findFinal(kNumberFinals, body[i])) return kUnknown;
  return lookUp(body.substr(0, i), body[i], kSs3Finals);
}

// `seq` starts with ESC [ or ESC O, or with ESC ESC [ / ESC ESC O (Meta as Esc).
Parsed parseSequence(std::string_view seq) {
  bool meta = static_cast<std::uint8_t>(seq[1]) == kEsc;
  std::string_view s = meta ? seq.substr(1) : seq;
  Parsed p = s[1] == '[' ? parseCsi(s.substr(2)) : parseSs3(s.substr(2));
  if (meta && p.key) p.key->mods |= kAlt;
  return p;
}

bool isIntroducer(std::uint8_t b) { return b == '[' || b == 'O'; }

// The DOS scan code of Alt with the key of a printable character, on the US
// layout the BIOS counts by: letters, digits and the punctuation keys, a
// shifted character as its key (Alt+! is Alt+1), the space bar 57.
std::optional<std::uint8_t> altScan(std::uint8_t c) {
  struct KeyRow {
    std::string_view plain, shifted;
    std::uint8_t first;
  };
  static constexpr KeyRow kRows[] = {
      {"1234567890-=", "!@#$%^&*()_+", 120},
      {"qwertyuiop[]", "QWERTYUIOP{}", 16},
      {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
      {"\\zxcvbnm,./", "|ZXCVBNM<>?", 43},
  };
  if (c == ' ') return 57;
  for (const KeyRow& row : kRows) {
    std::size_t at = row.plain.find(static_cast<char>(c));
    if (at == std::string_view::npos) at = row.shifted.find(static_cast<char>(c));
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(row.first + at);
  }
  return std::nullopt;
}

// A byte below 0x80 outside a sequence.
std::optional<Key> asciiKey(std::uint8_t b) {
  switch (b) {
    case 0x00:
      return Key::extended(3);  // Ctrl+@, as the BIOS reports it
    case 0x03:
      return Key::ctrlBreak();
    case 0x0a:
    case 0x0d:
      return Key::plain(control::kEnter);
    case 0x08:
    case 0x7f:
      return Key::plain(control::kBackspace);
    default:
      return Key::plain(b);
  }
}

}  // namespace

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
  const std::size_t introducer = pending_.size() > 1 && static_cast<std::uint8_t>(pending_[1]) == kEsc ? 2 : 1;
  std::string sequence = pending_;
  for (std::size_t i = 0; i < bytes.size() && sequence.size() < kMaxSequence; ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte < 0x20 || byte >= 0x7f) return false;
    sequence += bytes[i];
    if (sequence.size() == introducer + 1 && !isIntroducer(byte)) return false;
    Parsed p = parseSequence(sequence);
    if (p.status != Status::Incomplete)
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
    out.push_back(*asciiKey(byte));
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
  Parsed p = parseSequence(pending_);
  if (p.status == Status::Incomplete) {
    if (pending_.size() >= kMaxSequence) {
      pending_.clear();
      state_ = State::Discard;
    }
    return;
  }
  if (p.key) out.push_back(dosKey(p.key->key, p.key->mods));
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
