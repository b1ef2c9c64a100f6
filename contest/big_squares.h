// The big squares worked (the first four characters of a locator) with the
// number of log lines in each. The table has kBigSquareSlots slots; the used
// ones always form a run from the first slot, no two with the same key, and a
// line in a square beyond the last slot is not counted.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contest/flat_index.h"

namespace contest {

inline constexpr int kBigSquareSlots = 100;

struct BigSquareSlot {
  std::string key = "*";  // "*" while the slot is free
  std::int64_t count = 0;
};

struct BigSquareTable {
  std::array<BigSquareSlot, kBigSquareSlots> slots;  // slot i is slots[i - 1]
  int used = 0;                                      // slots 1..used hold a big square
  FlatIndex slotOfKey;                               // packed key -> slot number
  // The slot number of the usual key, two letters A-Z and two digits, indexed
  // by them; 0 for a square not in the table (yet).
  std::vector<std::uint8_t> slotOfSquare;
};

// Makes every slot free.
void clearBigSquares(BigSquareTable& table);

// The place of a key of two letters A-Z and two digits among all such keys
// (in slotOfSquare), or kSquares for any other key.
inline constexpr std::size_t kSquares = 26 * 26 * 10 * 10;
inline std::size_t squareNumber(std::string_view key) {
  if (key.size() != 4) return kSquares;
  unsigned a = static_cast<unsigned char>(key[0]) - 'A', b = static_cast<unsigned char>(key[1]) - 'A';
  unsigned c = static_cast<unsigned char>(key[2]) - '0', d = static_cast<unsigned char>(key[3]) - '0';
  if (a >= 26 || b >= 26 || c >= 10 || d >= 10) return kSquares;
  return ((a * 26 + b) * 10 + c) * 10 + d;
}

// tallyBigSquare for a line whose square is not in slotOfSquare.
void tallyBigSquareByKey(BigSquareTable& table, std::string_view locator);

// Counts one log line, given its locator field. A field that is empty or all
// blanks, or that begins with "****", is no big square. The usual square,
// already in the table, is counted here, inline.
inline void tallyBigSquare(BigSquareTable& table, std::string_view locator) {
  std::size_t n = squareNumber(locator.substr(0, 4));
  if (n < kSquares && !table.slotOfSquare.empty()) {
    if (std::uint8_t slot = table.slotOfSquare[n]; slot != 0) {
      ++table.slots[slot - 1u].count;
      return;
    }
  }
  tallyBigSquareByKey(table, locator);
}

// Orders the used slots by key, code by code, a key before every longer key
// that begins with it.
void sortBigSquares(BigSquareTable& table);

}  // namespace contest
