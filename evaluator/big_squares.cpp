// Keys are at most four CP437 characters; packed with their length into one
// word they are found in the slot map without building a string per line.
#include "evaluator/big_squares.h"

#include <algorithm>

namespace evaluator {
namespace {

constexpr std::size_t kKeyLength = 4;

// The key's bytes in the low 32 bits and its length above them.
std::uint64_t packKey(std::string_view key) {
  std::uint64_t packed = static_cast<std::uint64_t>(key.size()) << 32;
  for (std::size_t i = 0; i < key.size(); ++i) {
    packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(key[i])) << (8 * i);
  }
  return packed;
}

}  // namespace

void clearBigSquares(BigSquareTable& table) {
  table.slots.fill(BigSquareSlot{});
  table.used = 0;
  table.slotOfKey.clear();
}

void tallyBigSquare(BigSquareTable& table, std::string_view locator) {
  if (locator.find_first_not_of(' ') == std::string_view::npos) return;
  std::string_view key = locator.substr(0, kKeyLength);
  if (key == "****") return;
  std::uint64_t packed = packKey(key);
  if (auto hit = table.slotOfKey.find(packed); hit != table.slotOfKey.end()) {
    ++table.slots[static_cast<std::size_t>(hit->second - 1)].count;
    return;
  }
  if (table.used == kBigSquareSlots) return;
  BigSquareSlot& slot = table.slots[static_cast<std::size_t>(table.used)];
  slot.key.assign(key);
  slot.count = 1;
  table.slotOfKey.emplace(packed, ++table.used);
}

void sortBigSquares(BigSquareTable& table) {
  // std::string compares its characters as unsigned codes, so this is the
  // code page order, and keys are distinct, so any sort gives the one result.
  std::sort(table.slots.begin(), table.slots.begin() + table.used,
            [](const BigSquareSlot& a, const BigSquareSlot& b) { return a.key < b.key; });
  table.slotOfKey.clear();
  for (int i = 0; i < table.used; ++i) {
    table.slotOfKey.emplace(packKey(table.slots[static_cast<std::size_t>(i)].key), i + 1);
  }
}

}  // namespace evaluator
