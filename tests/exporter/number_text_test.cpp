// Whole numbers as the EDI and ADIF files write them: at least the digits
// asked for, leading zeros before them, a minus before those.
#include "exporter/number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace exporter {
namespace {

// The number as printf writes its magnitude, the sign in front of the zeros.
std::string printedDecimal(long n, int digits) {
  char text[64];
  const unsigned long magnitude = n < 0 ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  std::snprintf(text, sizeof text, "%s%0*lu", n < 0 ? "-" : "", digits, magnitude);
  return text;
}

TEST(NumberTextTest, DigitsWithLeadingZerosAndTheSignInFront) {
  for (long n : {0L, 7L, 42L, 99L, 100L, 999L, 1000L, 9999L, 12345L, 999999L, 1000000L, LONG_MAX, -1L, -42L,
                 -1000L, LONG_MIN}) {
    for (int digits = 1; digits <= 6; ++digits) {
      EXPECT_EQ(DecimalText(n, digits).text(), printedDecimal(n, digits)) << n << " " << digits;
      std::string appended = "x";
      appendDecimal(appended, n, digits);
      EXPECT_EQ(appended, "x" + printedDecimal(n, digits)) << n << " " << digits;
    }
  }
}

}  // namespace
}  // namespace exporter
