// Keys are at most four CP437 characters; packed with their length into one
// word they are found in the slot map without building a string per line;
// the usual key, two letters and two digits, in a table indexed by it.
#include "contest/big_squares.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace contest {
namespace {

constexpr std::size_t kKeyLength = 4;

// The key's bytes in the low 32 bits and its length above them.
std::uint64_t packKey(std::string_view key) {
  std::uint64_t packed = static_cast<std::uint64_t>(key.size()) << 32;
  if (key.size() == kKeyLength) {  // the usual case, in one load
    std::uint32_t bytes;
    std::memcpy(&bytes, key.data(), kKeyLength);
    if constexpr (std::endian::native == std::endian::little) return packed | bytes;
  }
  for (std::size_t i = 0; i < key.size(); ++i) {
    packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(key[i])) << (8 * i);
  }
  return packed;
}

void rememberSlot(BigSquareTable& table, std::string_view key, std::uint32_t slot) {
  if (std::size_t n = squareNumber(key); n < kSquares)
    table.slotOfSquare[n] = static_cast<std::uint8_t>(slot);
}

}  // namespace

void clearBigSquares(BigSquareTable& table) {
  table.slots.fill(BigSquareSlot{});
  table.used = 0;
  table.slotOfKey.clear();
  table.slotOfSquare.assign(kSquares, 0);
}

void tallyBigSquareByKey(BigSquareTable& table, std::string_view locator) {
  // A field that begins with a character other than a blank is not all
  // blanks; only the others need the look along the field.
  if (locator.empty() || (locator[0] == ' ' && locator.find_first_not_of(' ') == std::string_view::npos))
    return;
  std::string_view key = locator.substr(0, kKeyLength);
  if (key == "****") return;
  std::uint64_t packed = packKey(key);
  if (std::uint32_t slot = table.slotOfKey.find(packed); slot != FlatIndex::kNone) {
    ++table.slots[slot - 1].count;
    return;
  }
  if (table.used == kBigSquareSlots) return;
  BigSquareSlot& slot = table.slots[static_cast<std::size_t>(table.used)];
  slot.key.assign(key);
  slot.count = 1;
  table.slotOfKey.insert(packed) = static_cast<std::uint32_t>(++table.used);
  if (!table.slotOfSquare.empty()) rememberSlot(table, key, static_cast<std::uint32_t>(table.used));
}

void sortBigSquares(BigSquareTable& table) {
  // std::string compares its characters as unsigned codes, so this is the
  // code page order, and keys are distinct, so any sort gives the one result.
  std::sort(table.slots.begin(), table.slots.begin() + table.used,
            [](const BigSquareSlot& a, const BigSquareSlot& b) { return a.key < b.key; });
  table.slotOfKey.clear();
  table.slotOfSquare.assign(kSquares, 0);
  for (int i = 0; i < table.used; ++i) {
    const std::string& key = table.slots[static_cast<std::size_t>(i)].key;
    table.slotOfKey.insert(packKey(key)) = static_cast<std::uint32_t>(i + 1);
    rememberSlot(table, key, static_cast<std::uint32_t>(i + 1));
  }
}

}  // namespace contest
