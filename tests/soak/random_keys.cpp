// The key kinds and their weights, and the check of every key drawn.
#include "tests/soak/random_keys.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace soak {
namespace {

constexpr std::string_view kF1 = "\x1bOP";

// xterm's named keys: F1-F4 and the cursor keys by a final letter (SS3 or
// CSI alone, "ESC [1;m X" modified), the rest by number ("ESC [n;m ~").
struct NamedKey {
  char final;  // 0: a numbered key
  bool ss3;    // unmodified form is ESC O X
  int number;
};
constexpr NamedKey kNamedKeys[] = {
    {'P', true, 0},  {'Q', true, 0},  {'R', true, 0},  {'S', true, 0},  {0, false, 15},  {0, false, 17},
    {0, false, 18},  {0, false, 19},  {0, false, 20},  {0, false, 21},  {0, false, 23},  {0, false, 24},
    {'A', false, 0}, {'B', false, 0}, {'C', false, 0}, {'D', false, 0}, {'H', false, 0}, {'F', false, 0},
    {0, false, 2},   {0, false, 3},   {0, false, 5},   {0, false, 6},
};

// 1 + Shift 1 / Alt 2 / Ctrl 4; 0 for none.
constexpr int kModifiers[] = {0, 0, 0, 2, 3, 4, 5, 6, 7, 8};

constexpr std::string_view kUmlauts[] = {"ä", "ö", "ü", "Ä", "Ö", "Ü", "ß", "é", "½", "€"};
constexpr std::string_view kGarbageBytes = "[O;0123456789~ABCDEPQRSHFZ$^@?\x1b";
// None makes a call of a locator's shape (two letters, two digits, two
// letters), which the logger takes as the locator.
constexpr std::string_view kPrefixes[] = {"dl", "DK", "ok", "SP", "oe", "PA",
                                          "g",  "ON", "hb", "F",  "YU", "lz"};

bool endsProgram(const units::Key& k) {
  return k.kind == units::Key::Kind::Break ||
         (k.kind == units::Key::Kind::Extended && k.value == units::scan::kAltF10);
}

int f1Count(const std::vector<units::Key>& keys) {
  return static_cast<int>(std::count(keys.begin(), keys.end(), units::Key::extended(units::scan::kF1)));
}

bool endsInContact(const std::vector<units::Key>& keys, const std::string& call) {
  std::vector<units::Key> tail{units::Key::plain(13)};
  for (char c : call) tail.push_back(units::Key::plain(static_cast<std::uint8_t>(c)));
  tail.push_back(units::Key::plain(13));
  tail.push_back(units::Key::extended(units::scan::kF1));
  return keys.size() >= tail.size() && std::equal(tail.begin(), tail.end(), keys.end() - tail.size());
}

void feedAll(units::KeyDecoder& decoder, const std::string& bytes, std::vector<units::Key>& keys) {
  for (char c : bytes) {
    for (const units::Key& k : decoder.feed(static_cast<std::uint8_t>(c))) keys.push_back(k);
  }
}

}  // namespace

RandomKeys::RandomKeys(std::uint32_t seed, int maxCommits) : rng_(seed), maxCommits_(maxCommits) {}

int RandomKeys::pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

void RandomKeys::append(int count, std::string& out) {
  int appended = 0;
  while (appended < count) {
    std::string bytes = draw();
    if (!accept(bytes)) continue;
    out += bytes;
    appended += bytes.size() > 1 && bytes.back() == '\r' ? static_cast<int>(bytes.size()) : 1;
  }
}

// One key of a kind chosen by weight; F1 about once in 1,000 keys.
std::string RandomKeys::draw() {
  static constexpr std::array<double, 10> kWeights = {450, 40, 40, 100, 60, 15, 200, 20, 20, 1.0};
  std::discrete_distribution<int> kind(kWeights.begin(), kWeights.end());
  switch (kind(rng_)) {
    case 0:
      return std::string(1, static_cast<char>(pick(0x20, 0x7e)));
    case 1:
      return typedItem();
    case 2:
      return std::string(kUmlauts[static_cast<std::size_t>(pick(0, std::size(kUmlauts) - 1))]);
    case 3: {
      // A control byte; DEL stands in for 0x20 and for Ctrl+C and Esc, which have keys of their own.
      int c = pick(0, 0x20);
      return std::string(1, static_cast<char>(c == 0x03 || c == 0x1b || c == 0x20 ? 0x7f : c));
    }
    case 4:
      return "\r";
    case 5:
      return "\x1b";
    case 6:
      return extendedKey();
    case 7:
      return escapeGarbage();
    case 8:
      return brokenUtf8();
    default:
      return contact();
  }
}

// F1 logs only a contact with a callsign: an Enter ends whatever was typed,
// a callsign follows with its Enter, then F1.
std::string RandomKeys::contact() {
  contactCall_ = callsign();
  return "\r" + contactCall_ + "\r" + std::string(kF1);
}

std::string RandomKeys::callsign() {
  std::string call = std::string(kPrefixes[static_cast<std::size_t>(pick(0, std::size(kPrefixes) - 1))]) +
                     std::to_string(pick(0, 9)) + static_cast<char>('a' + pick(0, 3)) +
                     static_cast<char>('a' + pick(0, 4));
  if (pick(0, 9) == 0) call += "/p";
  return call;
}

std::string RandomKeys::extendedKey() {
  const NamedKey& k = kNamedKeys[static_cast<std::size_t>(pick(0, std::size(kNamedKeys) - 1))];
  const int m = kModifiers[static_cast<std::size_t>(pick(0, std::size(kModifiers) - 1))];
  if (k.final != 0 && m == 0 && k.final == 'P') return extendedKey();  // F1 has a weight of its own
  if (k.final != 0 && m == 0) return std::string(k.ss3 ? "\x1bO" : "\x1b[") + k.final;
  if (k.final != 0) return "\x1b[1;" + std::to_string(m) + k.final;
  return "\x1b[" + std::to_string(k.number) + (m == 0 ? "" : ";" + std::to_string(m)) + "~";
}

// A callsign, report or locator as an operator types it, with its Enter.
// The callsigns come from a small set, so some contacts are duplicates.
std::string RandomKeys::typedItem() {
  std::string item;
  switch (pick(0, 3)) {
    case 0:
      item = callsign();
      break;
    case 1:
      item = "5" + std::to_string(pick(1, 9)) + (pick(0, 1) ? "9" : "");
      break;
    case 2:
      item = "5" + std::to_string(pick(1, 9)) + "9" + std::to_string(pick(100, 999));
      break;
    default: {
      item = {static_cast<char>('A' + pick(0, 17)), static_cast<char>('A' + pick(0, 17)),
              static_cast<char>('0' + pick(0, 9)),  static_cast<char>('0' + pick(0, 9)),
              static_cast<char>('a' + pick(0, 23)), static_cast<char>('a' + pick(0, 23))};
      const std::string field = item.substr(0, 2);
      if (field != "IN" && field != "IO" && field != "JN" && field != "JO") item = "l:" + item;
    }
  }
  return item + "\r";
}

// An escape sequence no key stands for, cut short or run on.
std::string RandomKeys::escapeGarbage() {
  std::string bytes = "\x1b";
  for (int n = pick(1, 6); n > 0; --n)
    bytes += kGarbageBytes[static_cast<std::size_t>(pick(0, kGarbageBytes.size() - 1))];
  return bytes;
}

// A UTF-8 lead byte without all its continuation bytes, a stray continuation
// byte, or a byte UTF-8 never uses.
std::string RandomKeys::brokenUtf8() {
  switch (pick(0, 3)) {
    case 0:
      return std::string(1, static_cast<char>(pick(0xc2, 0xdf)));
    case 1:
      return {static_cast<char>(pick(0xe0, 0xf4)), static_cast<char>(pick(0x80, 0xbf))};
    case 2:
      return std::string(1, static_cast<char>(pick(0x80, 0xbf)));
    default:
      return std::string(1, static_cast<char>(pick(0xf5, 0xff)));
  }
}

bool RandomKeys::accept(const std::string& bytes) {
  units::KeyDecoder streamed = decoder_;
  units::KeyDecoder paused = decoder_;
  std::vector<units::Key> a;
  std::vector<units::Key> b = paused.idle(10 * units::KeyDecoder::kEscapeTimeoutMs);
  feedAll(streamed, bytes, a);
  feedAll(paused, bytes, b);
  const int f1s = f1Count(a);
  if (std::any_of(a.begin(), a.end(), endsProgram) || std::any_of(b.begin(), b.end(), endsProgram) ||
      f1s != f1Count(b) || commits_ + f1s > maxCommits_)
    return false;
  // An F1 counts only where both readings end in the whole contact: Enter,
  // the callsign, Enter, F1. Any other F1 (one that garbage spells) is drawn again.
  if (f1s > 0 && (f1s != 1 || !endsInContact(a, contactCall_) || !endsInContact(b, contactCall_)))
    return false;
  decoder_ = streamed;
  commits_ += f1s;
  return true;
}

}  // namespace soak
