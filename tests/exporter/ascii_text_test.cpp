// The 7-bit ASCII of the outside formats: umlauts written out, other letters left out.
#include "exporter/ascii_text.h"

#include <gtest/gtest.h>

#include "units/text/cp437.h"

namespace exporter {
namespace {

TEST(AsciiTest, UmlautsWrittenOutOthersLeftOut) {
  EXPECT_EQ(asciiFromUtf8("Müller, Hauptstraße 5, Öhringen, Äxte, Übach"),
            "Mueller, Hauptstrasse 5, Oehringen, Aexte, Uebach");
  EXPECT_EQ(asciiFromUtf8("Café São\tx\xff"), "Caf Sox");
  EXPECT_EQ(asciiFromCp437(units::utf8ToCp437("Österreich ä ü ß é")), "Oesterreich ae ue ss ");
  EXPECT_EQ(asciiFromCp437(std::string("A\r\nB\x7f", 5)), "AB");
}

}  // namespace
}  // namespace exporter
