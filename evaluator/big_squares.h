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

#include "evaluator/flat_index.h"

namespace evaluator {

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

// Counts one log line, given its locator field. A field that is empty or all
// blanks, or that begins with "****", is no big square.
void tallyBigSquare(BigSquareTable& table, std::string_view locator);

// Orders the used slots by key, code by code, a key before every longer key
// that begins with it.
void sortBigSquares(BigSquareTable& table);

}  // namespace evaluator
