#include "units/console/key_sequences.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace units {
namespace {

using control::kEsc;
using Status = SequenceStatus;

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

}  // namespace

ParsedSequence parseSequence(std::string_view seq) {
  bool meta = static_cast<std::uint8_t>(seq[1]) == kEsc;
  std::string_view s = meta ? seq.substr(1) : seq;
  Parsed p = s[1] == '[' ? parseCsi(s.substr(2)) : parseSs3(s.substr(2));
  if (!p.key) return {p.status, std::nullopt};
  return {p.status, dosKey(p.key->key, p.key->mods | (meta ? kAlt : 0))};
}

bool isIntroducer(std::uint8_t b) { return b == '[' || b == 'O'; }

std::optional<std::uint8_t> altScan(std::uint8_t c) {
  struct KeyRow {
    std::string_view plain, shifted;
    std::uint8_t first;
  };
  static constexpr KeyRow kKeyRows[] = {
      {"1234567890-=", "!@#$%^&*()_+", 120},
      {"qwertyuiop[]", "QWERTYUIOP{}", 16},
      {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
      {"\\zxcvbnm,./", "|ZXCVBNM<>?", 43},
  };
  if (c == ' ') return 57;
  for (const KeyRow& row : kKeyRows) {
    std::size_t at = row.plain.find(static_cast<char>(c));
    if (at == std::string_view::npos) at = row.shifted.find(static_cast<char>(c));
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(row.first + at);
  }
  return std::nullopt;
}

Key asciiKey(std::uint8_t b) {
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

}  // namespace units
