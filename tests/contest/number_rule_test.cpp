// The number conversion both programs share.
#include "contest/number_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace contest {
namespace {

TEST(ContestNumberTest, ConvertsByTheOneRuleOfBothPrograms) {
  struct Case {
    std::string text;
    long value;
    // Zero means the text converted. Otherwise it is the 1-based place of the first character that
    // does not fit, or one past the end when the text runs out: "$" gives 2.
    int errorPosition;
  };
  // Overflow is reported at the digit that leaves the 32-bit range: 99999999999 fails at its tenth
  // digit, as nine still fit.
  const Case cases[] = {
      {"", 0, 1},
      {"   ", 0, 4},
      {"5", 5, 0},
      {"  17", 17, 0},
      {"5x", 0, 2},
      {"x", 0, 1},
      {"-3", -3, 0},
      {"+4", 4, 0},
      {"$1F", 31, 0},
      {"$1f", 31, 0},
      {"-$10", -16, 0},
      {"$", 0, 2},
      {"+", 0, 2},
      {"- 3", 0, 2},
      {" 12 ", 0, 4},
      {"$1G", 0, 3},
      {"007", 7, 0},
      {"2147483647", 2147483647, 0},
      {"-2147483648", -2147483648L, 0},
      {"2147483648", 0, 10},
      {"99999999999", 0, 10},
      {"$80000000", 0, 9},
  };
  for (const Case& c : cases) {
    NumberConversion n = convertNumber(c.text);
    EXPECT_EQ(n.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(n.errorPosition, c.errorPosition) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace contest
