#include "exporter/station_index.h"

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

std::uint64_t keyCode(char c) {
  if (c == '/') return 1;
  if (c >= '0' && c <= '9') return static_cast<std::uint64_t>(c - '0') + 2;
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint64_t>(c - 'A') + 12;
  return 0;
}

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

std::uint64_t mixedBits(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

// Eight bytes at a time, each word multiplied in; the length and a final
// mix make lines of different lengths and bytes differ in every bit.
std::uint64_t lineHash(std::string_view line) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ line.size();
  std::size_t at = 0;
  for (; at + 8 <= line.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, line.data() + at, 8);
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
  }
  std::uint64_t rest = 0;
  std::memcpy(&rest, line.data() + at, line.size() - at);
  return mixedBits(h ^ rest);
}

}  // namespace

std::size_t StationIndex::placeOf(std::uint64_t head, std::uint16_t tail) const {
  const std::size_t mask = slots_.size() - 1;
  const std::uint64_t hash = (head ^ std::uint64_t{tail} << 48) * 0x9E3779B97F4A7C15ull;
  for (auto i = static_cast<std::size_t>(hash >> shift_);; i = (i + 1) & mask) {
    const std::uint32_t slot = slots_[i];
    if (slot == 0 || (heads_[slot - 1] == head && tails_[slot - 1] == tail)) return i;
  }
}

std::uint32_t StationIndex::find(std::string_view key) const {
  if (PackedKey p = packedKey(key); p.head != 0) {
    if (slots_.empty()) return kNone;
    const std::uint32_t slot = slots_[placeOf(p.head, p.tail)];
    return slot == 0 ? kNone : slot - 1;
  }
  auto found = unpackedKeys_.find(std::string(key));
  return found == unpackedKeys_.end() ? kNone : found->second;
}

// Twice the stations at most, so that a look-up probes a place or two.
void StationIndex::grow() {
  std::vector<std::uint32_t> old = std::move(slots_);
  slots_.assign(old.empty() ? 16 : old.size() * 2, 0);
  shift_ = 64 - std::countr_zero(slots_.size());
  for (std::uint32_t slot : old) {
    if (slot != 0) slots_[placeOf(heads_[slot - 1], tails_[slot - 1])] = slot;
  }
}

std::uint32_t StationIndex::add(std::string_view key, int serial, std::optional<long> sentNumber,
                                std::string_view call, std::string_view line) {
  const auto station = static_cast<std::uint32_t>(serials_.size());
  const PackedKey p = packedKey(key);
  if (p.head != 0) {
    if (2 * (serials_.size() + 1) > slots_.size()) grow();
  } else {
    unpackedKeys_.emplace(key, station);
  }
  heads_.push_back(p.head);
  tails_.push_back(p.tail);
  serials_.push_back(serial);
  // Serial numbers are read from a column of eight characters.
  sentNumbers_.push_back(sentNumber ? static_cast<std::int32_t>(*sentNumber) : -1);
  lineHashes_.push_back(lineHash(line));
  const std::uint32_t spelling = p.head != 0 ? spellingOf(call, key) : kNone;
  if (spelling == kNone) unpackedCalls_.emplace(station, call);
  spellings_.push_back(spelling);
  if (p.head != 0) slots_[placeOf(p.head, p.tail)] = station + 1;
  return station;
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

bool StationIndex::sameLine(std::uint32_t station, std::string_view line) const {
  return lineHashes_[station] == lineHash(line);
}

}  // namespace exporter
