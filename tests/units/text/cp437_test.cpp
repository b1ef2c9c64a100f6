// Code page 437 both ways: the glyph table, its inverse, and the text
// conversions at the edges.
#include "units/text/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace units {
namespace {

// Every code but 0 has a glyph of its own, and that glyph leads back to it.
TEST(Cp437Test, EveryGlyphLeadsBackToItsCode) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    char32_t glyph = cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph used twice, code " << code;
    EXPECT_EQ(unicodeToCp437(glyph), code) << code;
    EXPECT_TRUE(glyph >= 0x20 && glyph != 0x7f) << "code " << code << " has a control character as its glyph";
  }
}

// Spot checks against the code page as printed: ASCII, the DOS graphic
// characters, German letters, box drawing, the upper symbols.
TEST(Cp437Test, KnownCodes) {
  struct Case {
    std::uint8_t code;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x01, U'☺'}, {0x0D, U'♪'}, {0x14, U'¶'}, {0x15, U'§'}, {0x1B, U'←'},      {0x20, U' '}, {0x41, U'A'},
      {0x7E, U'~'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x81, U'ü'}, {0x84, U'ä'},      {0x8E, U'Ä'}, {0x94, U'ö'},
      {0x99, U'Ö'}, {0x9A, U'Ü'}, {0x9E, U'₧'}, {0xA8, U'¿'}, {0xB0, U'░'},      {0xB3, U'│'}, {0xBA, U'║'},
      {0xC4, U'─'}, {0xC9, U'╔'}, {0xCD, U'═'}, {0xDB, U'█'}, {0xE1, U'ß'},      {0xE6, U'µ'}, {0xEA, U'Ω'},
      {0xF8, U'°'}, {0xFA, U'·'}, {0xFD, U'²'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437ToUnicode(c.code), c.glyph) << int(c.code);
}

TEST(Cp437Test, CharactersTheCodePageLacks) {
  for (char32_t ch : {U'€', U'×', U'ø', U'😀', char32_t{0x110000}})
    EXPECT_FALSE(unicodeToCp437(ch)) << int(ch);
  EXPECT_EQ(unicodeToCp437(U'\n'), 10);  // controls stand for themselves
  EXPECT_EQ(unicodeToCp437(U'ẞ'), 225);  // capital sharp s as the small one
}

TEST(Cp437Test, TextBothWays) {
  EXPECT_EQ(cp437ToUtf8("Gr\x81\xE1"
                        "e \xC4\r\n"),
            "Grüße ─\r\n");
  EXPECT_EQ(utf8ToCp437("Grüße ─\r\n"),
            "Gr\x81\xE1"
            "e \xC4\r\n");
  EXPECT_EQ(utf8ToCp437("5 € × 2"), "5   2");
}

TEST(Cp437Test, BrokenUtf8IsLeftOut) {
  struct Case {
    const char* utf8;
    const char* cp437;
  };
  const Case cases[] = {
      {"a\xC3", "a"},              // cut at the end
      {"a\xC3z", "az"},            // cut in the middle
      {"\xA4z", "z"},              // a stray continuation byte
      {"\xC0\xAFz", "z"},          // overlong '/'
      {"\xE0\x80\x8Az", "z"},      // overlong line feed
      {"\xED\xA0\x80z", "z"},      // a surrogate
      {"\xF4\x90\x80\x80z", "z"},  // beyond U+10FFFF
      {"\xFFz", "z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8ToCp437(c.utf8), c.cp437) << c.utf8;
    EXPECT_FALSE(isUtf8(c.utf8)) << c.utf8;
  }
}

TEST(Cp437Test, WellFormedUtf8IsRecognised) {
  for (const char* text :
       {"", "Polen", "\xC3\x96sterreich\r\n", "\xE2\x94\x80", "\xF0\x9D\x84\x9E", "\xF4\x8F\xBF\xBF"}) {
    EXPECT_TRUE(isUtf8(text)) << text;
  }
  EXPECT_FALSE(isUtf8("\x99sterreich"));  // the CP437 form of the same name
}

// What an 8-bit terminal sends for typed letters: Latin-1, taken as CP437;
// its C1 controls and letters that code page 437 lacks are no keys.
TEST(Cp437Test, Latin1BytesAsCp437) {
  struct Case {
    std::uint8_t typed;
    std::optional<std::uint8_t> code;
  };
  const Case cases[] = {{'a', 'a'}, {0xe4, 0x84}, {0xfc, 0x81}, {0xdf, 0xe1}, {0xc4, 0x8e},
                        {0x9b, {}}, {0x85, {}},   {0xde, {}},   {0xb0, 0xf8}};
  for (const Case& c : cases) EXPECT_EQ(latin1ToCp437(c.typed), c.code) << int(c.typed);
}

}  // namespace
}  // namespace units
