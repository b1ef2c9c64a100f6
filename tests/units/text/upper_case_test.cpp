// Upper-casing of CP437 texts: letters and umlauts, everything else kept.
#include "units/text/upper_case.h"

#include <gtest/gtest.h>

#include "units/text/cp437.h"

namespace units {
namespace {

struct UpperCase {
  const char* text;  // UTF-8, converted to CP437
  const char* expected;
};

class UpperCaseTest : public ::testing::TestWithParam<UpperCase> {};

TEST_P(UpperCaseTest, TurnsLettersAndUmlautsIntoCapitals) {
  // Both sides are converted, so the comparison is between CP437 bytes although the table is
  // written in UTF-8.
  EXPECT_EQ(upperCaseText(utf8ToCp437(GetParam().text)), utf8ToCp437(GetParam().expected));
}

// The characters @, [, ` and { are the direct neighbours of A-Z and a-z, so a range that is off by
// one fails here.
INSTANTIATE_TEST_SUITE_P(Table, UpperCaseTest,
                         ::testing::Values(UpperCase{"grüße an jö2/x", "GRÜßE AN JÖ2/X"}, UpperCase{"", ""},
                                           UpperCase{"äöü ÄÖÜ", "ÄÖÜ ÄÖÜ"},
                                           UpperCase{"éàçâ ß", "éàçâ ß"},  // no capitals for these
                                           UpperCase{"@az[`{AZ", "@AZ[`{AZ"},
                                           UpperCase{"dl1abc/p", "DL1ABC/P"}));

TEST(UpperCaseBytes, ChangesOnlyLettersAndTheThreeUmlauts) {
  for (int code = 0; code < 256; ++code) {
    // The count-and-character constructor keeps code 0 as a string of one byte.
    const std::string in(1, static_cast<char>(code));
    int expected = code;
    // Capitals lie 32 below the small letters: 'a' is 97 and 'A' is 65.
    if (code >= 'a' && code <= 'z') expected = code - 32;
    if (code == 0x84) expected = 0x8E;
    if (code == 0x94) expected = 0x99;
    if (code == 0x81) expected = 0x9A;
    EXPECT_EQ(upperCaseText(in), std::string(1, static_cast<char>(expected))) << "code " << code;
  }
}

// 300 characters are cut to 255, while a text of exactly 255 comes back whole.
TEST(UpperCaseLength, KeepsTheFirst255Characters) {
  EXPECT_EQ(upperCaseText(std::string(300, 'q')), std::string(255, 'Q'));
  EXPECT_EQ(upperCaseText(std::string(255, 'q')), std::string(255, 'Q'));
}

}  // namespace
}  // namespace units
