// Counting big squares and ordering them.
#include "contest/big_squares.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace contest {
namespace {

using Slots = std::vector<std::pair<std::string, std::int64_t>>;

// Copies just the first t.used slots, in table order, so one comparison checks keys, counts and
// order together.
Slots usedSlots(const BigSquareTable& t) {
  Slots slots;
  for (int i = 0; i < t.used; ++i)
    slots.emplace_back(t.slots[static_cast<std::size_t>(i)].key, t.slots[static_cast<std::size_t>(i)].count);
  return slots;
}

// Sorting comes after the last tally, so the expected lists are in key order, not in order of
// first appearance: JO40AB, JN58TD, JO31MK, JO40XX gives JN58, JO31, then JO40 with count 2.
Slots tallyAndSort(const std::vector<std::string>& locators) {
  BigSquareTable t;
  clearBigSquares(t);
  for (const std::string& l : locators) tallyBigSquare(t, l);
  sortBigSquares(t);
  return usedSlots(t);
}

TEST(BigSquares, CountsAndOrdersByKey) {
  struct Case {
    const char* what;
    std::vector<std::string> locators;
    Slots slots;
  };
  const Case cases[] = {
      {"ordered by key", {"JO40AB", "JN58TD", "JO31MK", "JO40XX"}, {{"JN58", 1}, {"JO31", 1}, {"JO40", 2}}},
      {"four asterisks are no square", {"****AB", "***AJO", "JO62QM"}, {{"***A", 1}, {"JO62", 1}}},
      {"empty or blank field is no square", {"", "      ", "JO62QM"}, {{"JO62", 1}}},
      {"a short field counts under its part",
       {"JO", "JO6", "JO62QM", "JO"},
       {{"JO", 2}, {"JO6", 1}, {"JO62", 1}}},
      {"blanks before digits before capitals before small letters",
       {"jo62qm", "JO62QM", "1A00", " O62", "JN58"},
       {{" O62", 1}, {"1A00", 1}, {"JN58", 1}, {"JO62", 1}, {"jo62", 1}}},
      {"code page order: umlauts after ASCII",
       {"\x8e"
        "A00",
        "ZZ99"},
       {{"ZZ99", 1},
        {"\x8e"
         "A00",
         1}}},
      {"no line", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(tallyAndSort(c.locators), c.slots) << c.what;
}

// Fills all hundred slots, then checks that a new key is dropped while keys already held still
// count.
TEST(BigSquares, ASquareBeyondTheHundredthIsNotCounted) {
  BigSquareTable t;
  clearBigSquares(t);
  // Distinct keys that rise with i, so after sorting slot i holds square(i): 42 gives 'A' + 4,
  // 'A', '2', '0', which is EA20.
  auto square = [](int i) {
    return std::string{static_cast<char>('A' + i / 10), 'A', static_cast<char>('0' + i % 10), '0'};
  };
  for (int i = 0; i < 100; ++i) tallyBigSquare(t, square(i));
  // ZZ99 would sort behind every other key, so had it replaced one, slot 99 would not be JA90.
  tallyBigSquare(t, "ZZ99");
  // A second hit on a held key in the full table raises its count to 2.
  tallyBigSquare(t, square(42));
  sortBigSquares(t);
  ASSERT_EQ(t.used, 100);
  EXPECT_EQ(t.slots[0].key, "AA00");
  EXPECT_EQ(t.slots[42].key, "EA20");
  EXPECT_EQ(t.slots[42].count, 2);
  EXPECT_EQ(t.slots[99].key, "JA90");
  // Counting goes on by key after the ordering.
  tallyBigSquare(t, "AA00");
  EXPECT_EQ(t.slots[0].count, 2);
}

}  // namespace
}  // namespace contest
