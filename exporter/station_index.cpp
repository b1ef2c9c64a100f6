#include "exporter/station_index.h"

#include <array>
#include <bit>
#include <cstring>

namespace exporter {
namespace {

// A key of up to 14 characters of "/", digits and capitals is two numbers in
// base 38 with digits from 1: its first 12 characters, and the rest (none, one
// or two), so that no key packs to a head of 0 and none to another's.
constexpr std::uint64_t kBase = 38;
constexpr std::size_t kHeadLength = 12, kMaxPacked = 14;
constexpr char kAlphabet[] = " /0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

constexpr std::array<std::uint8_t, 256> kKeyCodes = [] {
  std::array<std::uint8_t, 256> codes{};
  for (std::uint8_t code = 1; kAlphabet[code] != '\0'; ++code)
    codes[static_cast<unsigned char>(kAlphabet[code])] = code;
  return codes;
}();

std::uint64_t keyCode(char c) { return kKeyCodes[static_cast<unsigned char>(c)]; }

struct PackedKey {
  std::uint64_t head = 0;  // 0: the key does not fit
  std::uint16_t tail = 0;
};

PackedKey packedKey(std::string_view key) {
  if (key.empty() || key.size() > kMaxPacked) return {};
  PackedKey packed;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const std::uint64_t code = keyCode(key[i]);
    if (code == 0) return {};
    if (i < kHeadLength) {
      packed.head = packed.head * kBase + code;
    } else {
      packed.tail = static_cast<std::uint16_t>(packed.tail * kBase + code);
    }
  }
  return packed;
}

void appendKeyText(std::string& out, std::uint64_t value) {
  char text[kHeadLength];
  std::size_t n = 0;
  for (; value != 0; value /= kBase) text[n++] = kAlphabet[value % kBase];
  while (n > 0) out += text[--n];
}

// A call as written is its key, a suffix of up to three characters that the
// key leaves out ("/P", "/MM") and small letters where it has them: the
// suffix's codes in the low 18 bits, a bit per small letter above them.
constexpr std::size_t kMaxSuffix = 3, kSuffixBits = 18, kMaxSpelled = 32 - kSuffixBits;

std::uint32_t spellingOf(std::string_view call, std::string_view key) {
  if (call.size() > kMaxSpelled || call.size() < key.size() || call.size() - key.size() > kMaxSuffix)
    return StationIndex::kNone;
  std::uint32_t spelling = 0;
  for (std::size_t i = 0; i < call.size(); ++i) {
    const char c = call[i];
    const bool small = c >= 'a' && c <= 'z';
    const char capital = small ? static_cast<char>(c - 'a' + 'A') : c;
    if (i < key.size()) {
      if (capital != key[i]) return StationIndex::kNone;
    } else {
      const std::uint64_t code = keyCode(capital);
      if (code == 0) return StationIndex::kNone;
      spelling |= static_cast<std::uint32_t>(code) << (6 * (i - key.size()));
    }
    if (small) spelling |= 1u << (kSuffixBits + i);
  }
  return spelling;
}

void appendSpelled(std::string& out, PackedKey key, std::uint32_t spelling) {
  const std::size_t start = out.size();
  appendKeyText(out, key.head);
  appendKeyText(out, key.tail);
  for (std::uint32_t suffix = spelling & ((1u << kSuffixBits) - 1); suffix != 0; suffix >>= 6)
    out += kAlphabet[suffix & 63];
  for (std::size_t i = start; i < out.size(); ++i) {
    if ((spelling >> (kSuffixBits + i - start) & 1) != 0) out[i] = static_cast<char>(out[i] - 'A' + 'a');
  }
}

}  // namespace

std::uint64_t StationIndex::hashOf(std::uint64_t head, std::uint16_t tail) {
  return (head ^ std::uint64_t{tail} << 48) * 0x9E3779B97F4A7C15ull;
}

// Eight bits of the hash that no table of up to 2^24 slots takes for the
// place, kept in a slot beside the station so that most slots of other keys
// are passed without a look at their station's key.
std::uint32_t StationIndex::tagOf(std::uint64_t hash) const {
  return slotMask_ == kNone ? 0 : static_cast<std::uint32_t>(hash >> 32 & 0xFF) << taggedBits_;
}

std::size_t StationIndex::placeOf(std::uint64_t head, std::uint16_t tail, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const std::uint32_t tag = tagOf(hash);
  for (auto i = static_cast<std::size_t>(hash >> shift_);; i = (i + 1) & mask) {
    const std::uint32_t slot = slots_[i];
    if (slot == 0) return i;
    if ((slot & ~slotMask_) != tag) continue;
    const std::uint32_t station = (slot & slotMask_) - 1;
    if (heads_[station] == head && tails_[station] == tail) return i;
  }
}

StationIndex::Probe StationIndex::probe(std::string_view key) const {
  const PackedKey p = packedKey(key);
  Probe probe{key, p.head, p.tail, hashOf(p.head, p.tail)};
  if (p.head != 0 && !slots_.empty())
    __builtin_prefetch(&slots_[static_cast<std::size_t>(probe.hash >> shift_)]);
  return probe;
}

std::uint32_t StationIndex::find(std::string_view key) const {
  if (PackedKey p = packedKey(key); p.head != 0) {
    if (slots_.empty()) return kNone;
    const std::uint32_t slot = slots_[placeOf(p.head, p.tail, hashOf(p.head, p.tail))];
    return slot == 0 ? kNone : (slot & slotMask_) - 1;
  }
  auto found = unpackedKeys_.find(std::string(key));
  return found == unpackedKeys_.end() ? kNone : found->second;
}

// Room for one more station: twice the stations at most, so that a look-up
// probes a place or two, and tags only while every station fits beside one.
void StationIndex::makeRoom() {
  const bool tagsEnd = slotMask_ != kNone && serials_.size() + 1 > slotMask_;
  if (tagsEnd) slotMask_ = kNone;
  if (2 * (serials_.size() + 1) > slots_.size()) {
    rehash(slots_.empty() ? 16 : slots_.size() * 2);
  } else if (tagsEnd) {
    rehash(slots_.size());
  }
}

void StationIndex::rehash(std::size_t size) {
  slots_.assign(size, 0);
  shift_ = 64 - std::countr_zero(slots_.size());
  for (std::size_t station = 0; station < heads_.size(); ++station) {
    if (heads_[station] == 0) continue;
    const std::uint64_t hash = hashOf(heads_[station], tails_[station]);
    slots_[placeOf(heads_[station], tails_[station], hash)] =
        tagOf(hash) | static_cast<std::uint32_t>(station + 1);
  }
}

std::uint32_t StationIndex::add(std::string_view key, int serial, std::optional<long> sentNumber,
                                std::string_view call) {
  const Probe p = probe(key);
  if (p.head != 0) makeRoom();
  return addAt(p, p.head != 0 ? placeOf(p.head, p.tail, p.hash) : 0, serial, sentNumber, call);
}

std::uint32_t StationIndex::findOrAdd(const Probe& p, int serial, std::optional<long> sentNumber,
                                      std::string_view call) {
  if (p.head == 0) {
    auto found = unpackedKeys_.find(std::string(p.key));
    if (found == unpackedKeys_.end()) return addAt(p, 0, serial, sentNumber, call);
    repeated_[found->second] = 1;
    return found->second;
  }
  // Room made before the look-up, so that the slot found is the one taken.
  makeRoom();
  const std::size_t place = placeOf(p.head, p.tail, p.hash);
  if (slots_[place] == 0) return addAt(p, place, serial, sentNumber, call);
  const std::uint32_t station = (slots_[place] & slotMask_) - 1;
  repeated_[station] = 1;
  return station;
}

std::uint32_t StationIndex::findOrAdd(std::string_view key, int serial, std::optional<long> sentNumber,
                                      std::string_view call) {
  return findOrAdd(probe(key), serial, sentNumber, call);
}

std::uint32_t StationIndex::addAt(const Probe& p, std::size_t place, int serial,
                                  std::optional<long> sentNumber, std::string_view call) {
  const auto station = static_cast<std::uint32_t>(serials_.size());
  if (p.head == 0) unpackedKeys_.emplace(p.key, station);
  heads_.push_back(p.head);
  tails_.push_back(p.tail);
  serials_.push_back(serial);
  // Serial numbers are read from a column of eight characters.
  sentNumbers_.push_back(sentNumber ? static_cast<std::int32_t>(*sentNumber) : -1);
  repeated_.push_back(0);
  const std::uint32_t spelling = p.head != 0 ? spellingOf(call, p.key) : kNone;
  if (spelling == kNone) unpackedCalls_.emplace(station, call);
  spellings_.push_back(spelling);
  if (p.head != 0) slots_[place] = tagOf(p.hash) | (station + 1);
  return station;
}

void StationIndex::reserve(std::size_t stations) {
  heads_.reserve(stations);
  tails_.reserve(stations);
  serials_.reserve(stations);
  sentNumbers_.reserve(stations);
  repeated_.reserve(stations);
  spellings_.reserve(stations);
  recordStations_.reserve(stations + 1);
}

void StationIndex::noteRecord(int serial, std::uint32_t station) {
  const auto at = static_cast<std::size_t>(serial);
  if (at >= recordStations_.size()) recordStations_.resize(at + 1, kNone);
  recordStations_[at] = station;
}

std::uint32_t StationIndex::stationOf(int serial) const {
  const auto at = static_cast<std::size_t>(serial);
  return at < recordStations_.size() ? recordStations_[at] : kNone;
}

std::optional<long> StationIndex::sentNumber(std::uint32_t station) const {
  std::int32_t n = sentNumbers_[station];
  return n < 0 ? std::nullopt : std::optional<long>(n);
}

void StationIndex::appendCall(std::string& out, std::uint32_t station) const {
  if (spellings_[station] == kNone) {
    out += unpackedCalls_.at(station);
  } else {
    appendSpelled(out, {heads_[station], tails_[station]}, spellings_[station]);
  }
}

}  // namespace exporter
