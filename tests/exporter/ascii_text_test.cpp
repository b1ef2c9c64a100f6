// The 7-bit ASCII of the outside formats: what the folding writes for each
// kind of character, and what it leaves out and says so.
#include "exporter/ascii_text.h"

#include <gtest/gtest.h>

#include "units/text/cp437.h"

namespace exporter {
namespace {

TEST(AsciiTextTest, FoldingTable) {
  const struct {
    const char* utf8;
    const char* ascii;
    const char* reason;
  } cases[] = {
      {"Müller, Hauptstraße, Öhringen, Äxte, Übach", "Mueller, Hauptstrasse, Oehringen, Aexte, Uebach",
       "umlauts and sharp s written out as German writes them"},
      {"Café São Tomé, Ærø, Łódź, Dvořák, Œuvre, Şişli, Ţară",
       "Cafe Sao Tome, AEro, Lodz, Dvorak, OEuvre, Sisli, Tara", "other Latin letters as their base letter"},
      {"Selbstbau 1 kW € 500, £ 20", "Selbstbau 1 kW EUR 500, GBP 20", "currency signs as their codes"},
      {"4 × 11 Element, 10 ÷ 2", "4 x 11 Element, 10 / 2", "arithmetic signs as ASCII signs"},
      {"Anna\tTab", "Anna Tab", "a tab is a blank, never nothing"},
      {"„Gipfel“ – ‚Nord‘ — “X” ‹a› «b» …", "\"Gipfel\" - 'Nord' - \"X\" <a> <<b>> ...",
       "typographic quotes, dashes and the ellipsis"},
      {"270°, 10 µW, 1 μs, ±1 dB, 50 Ω, 50 \u2126, ≤ 3, ≥ 4",
       "270deg, 10 uW, 1 us, +/-1 dB, 50 Ohm, 50 Ohm, <= 3, >= 4", "signs of units and comparisons"},
      {"½ ¼ ¾ m²", "1/2 1/4 3/4 m2", "fractions and powers as digits"},
      {"a\u00A0b\u202Fc\u2009d", "a b c d", "no-break and thin blanks are blanks"},
      {"Ham\u00ADburg\u200B\uFEFF", "Hamburg", "invisible characters show nothing"},
      {"© ® ™", "(C) (R) (TM)", "signs of rights as letters in brackets"},
  };
  for (const auto& c : cases) {
    FoldedText folded = foldUtf8(c.utf8);
    EXPECT_EQ(folded.ascii, c.ascii) << c.reason;
    EXPECT_EQ(folded.unfolded, U"") << c.reason;
  }
}

// What the table has no folding for is returned, each character once and in
// the order met, so that the caller names it.
TEST(AsciiTextTest, WhatHasNoFoldingIsReturned) {
  const struct {
    std::string text;
    bool cp437;
    const char* ascii;
    std::u32string unfolded;
    const char* named;
  } cases[] = {
      {"Turm 中 文 中, λ/2", false, "Turm   , /2", U"中文λ", "»中« (U+4E2D), »文« (U+6587), »λ« (U+03BB)"},
      {"a\x01"
       "b\x7f\xc2\x85",
       false, "ab", U"\x01\x7f\x85", "U+0001, U+007F, U+0085"},
      {"ok\xff!", false, "ok!", U"\uFFFD", "»\uFFFD« (U+FFFD)"},
      {units::utf8ToCp437("Österreich ä é ±°\t▒") + "\r\n", true, "Oesterreich ae e +/-deg ", U"▒\r\n",
       "»▒« (U+2592), U+000D, U+000A"},
  };
  for (const auto& c : cases) {
    FoldedText folded = c.cp437 ? foldCp437(c.text) : foldUtf8(c.text);
    EXPECT_EQ(folded.ascii, c.ascii) << c.named;
    EXPECT_EQ(folded.unfolded, c.unfolded) << c.named;
    EXPECT_EQ(namedCharacters(folded.unfolded), c.named);
  }
}

// Nothing vanishes in silence: every character of the Basic Multilingual
// Plane comes out as printable ASCII or is returned, but for the invisible ones.
TEST(AsciiTextTest, EveryCharacterIsFoldedOrReturned) {
  for (char32_t ch = 0; ch < 0x10000; ++ch) {
    if (ch >= 0xD800 && ch < 0xE000) continue;  // surrogates are no characters
    std::string utf8;
    units::appendUtf8(utf8, ch);
    FoldedText folded = foldUtf8(utf8);
    for (char c : folded.ascii) ASSERT_TRUE(c >= 0x20 && c < 0x7F) << std::hex << static_cast<unsigned>(ch);
    bool invisible = ch == 0xAD || ch == 0x200B || ch == 0xFEFF;
    ASSERT_EQ(folded.ascii.empty() && !invisible, folded.unfolded == std::u32string(1, ch))
        << std::hex << static_cast<unsigned>(ch);
  }
}

TEST(AsciiTextTest, FieldsLeaveOutTheirSeparator) {
  std::string out = "x";
  appendAsciiFromCp437(out, units::utf8ToCp437("DKÄTV;\t/P"), ";");
  EXPECT_EQ(out, "xDKAeTV /P");
}

}  // namespace
}  // namespace exporter
