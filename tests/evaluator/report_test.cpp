// The two computed values of the printed amounts and the report: the pad in
// front of an amount and the points per contact.
#include "evaluator/report.h"

#include <gtest/gtest.h>

#include "evaluator/listing.h"

namespace evaluator {
namespace {

TEST(AmountPad, AmountsUpTo99999EndInOneColumn) {
  struct Case {
    std::int64_t total;
    std::size_t blanks;
  };
  const Case cases[] = {{-7, 5},  {0, 5},    {9, 5},    {10, 4},    {99, 4},    {100, 3},
                        {999, 3}, {1000, 2}, {9999, 2}, {10000, 1}, {99999, 1}, {100000, 1}};
  for (const Case& c : cases) EXPECT_EQ(amountPad(c.total), std::string(c.blanks, ' ')) << c.total;
}

TEST(PointsPerQso, RoundsHalfToEven) {
  struct Case {
    std::int64_t total, lines, unassigned, expected;
  };
  const Case cases[] = {
      {25, 10, 0, 2},
      {35, 10, 0, 4},
      {26, 10, 0, 3},
      {-25, 10, 0, -2},
      {24, 12, 2, 2},
      {7, 2, 0, 4},
      {0, 3, 0, 0},
      {5, 0, 0, 0},
      {0, 4, 4, 0},  // no scored contact
      {3000000000LL, 2, 0, 1500000000LL},
  };
  for (const Case& c : cases) {
    EvaluationTotals t;
    t.totalPoints = c.total;
    t.lineCount = c.lines;
    t.unassignedCount = c.unassigned;
    EXPECT_EQ(pointsPerQso(t), c.expected) << c.total << " / " << c.lines - c.unassigned;
  }
}

}  // namespace
}  // namespace evaluator
