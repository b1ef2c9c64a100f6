#include "exporter/ascii_text.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "exporter/messages.h"
#include "units/text/cp437.h"

namespace exporter {
namespace {

struct Folding {
  char32_t ch;
  std::string_view ascii;  // empty: an invisible character, left out as it shows nothing
};

// Every character outside printable ASCII that has an ASCII form, by code.
// What is not here has none.
// clang-format off
constexpr Folding kFoldings[] = {
    {U'\t', " "},
    // Latin-1: blanks and signs.
    {U'\u00A0', " "}, {U'¡', "!"}, {U'¢', "c"}, {U'£', "GBP"}, {U'¥', "JPY"}, {U'¦', "|"}, {U'©', "(C)"},
    {U'ª', "a"}, {U'«', "<<"}, {U'\u00AD', ""}, {U'®', "(R)"}, {U'°', "deg"}, {U'±', "+/-"}, {U'²', "2"},
    {U'³', "3"}, {U'´', "'"}, {U'µ', "u"}, {U'·', "."}, {U'¹', "1"}, {U'º', "o"}, {U'»', ">>"}, {U'¼', "1/4"},
    {U'½', "1/2"}, {U'¾', "3/4"}, {U'¿', "?"},
    // Latin-1: letters; umlauts written out as German writes them.
    {U'À', "A"}, {U'Á', "A"}, {U'Â', "A"}, {U'Ã', "A"}, {U'Ä', "Ae"}, {U'Å', "A"}, {U'Æ', "AE"}, {U'Ç', "C"},
    {U'È', "E"}, {U'É', "E"}, {U'Ê', "E"}, {U'Ë', "E"}, {U'Ì', "I"}, {U'Í', "I"}, {U'Î', "I"}, {U'Ï', "I"},
    {U'Ð', "D"}, {U'Ñ', "N"}, {U'Ò', "O"}, {U'Ó', "O"}, {U'Ô', "O"}, {U'Õ', "O"}, {U'Ö', "Oe"}, {U'×', "x"},
    {U'Ø', "O"}, {U'Ù', "U"}, {U'Ú', "U"}, {U'Û', "U"}, {U'Ü', "Ue"}, {U'Ý', "Y"}, {U'Þ', "Th"}, {U'ß', "ss"},
    {U'à', "a"}, {U'á', "a"}, {U'â', "a"}, {U'ã', "a"}, {U'ä', "ae"}, {U'å', "a"}, {U'æ', "ae"}, {U'ç', "c"},
    {U'è', "e"}, {U'é', "e"}, {U'ê', "e"}, {U'ë', "e"}, {U'ì', "i"}, {U'í', "i"}, {U'î', "i"}, {U'ï', "i"},
    {U'ð', "d"}, {U'ñ', "n"}, {U'ò', "o"}, {U'ó', "o"}, {U'ô', "o"}, {U'õ', "o"}, {U'ö', "oe"}, {U'÷', "/"},
    {U'ø', "o"}, {U'ù', "u"}, {U'ú', "u"}, {U'û', "u"}, {U'ü', "ue"}, {U'ý', "y"}, {U'þ', "th"}, {U'ÿ', "y"},
    // Latin Extended-A: the letters of Central and Eastern Europe.
    {U'Ā', "A"}, {U'ā', "a"}, {U'Ă', "A"}, {U'ă', "a"}, {U'Ą', "A"}, {U'ą', "a"}, {U'Ć', "C"}, {U'ć', "c"},
    {U'Ĉ', "C"}, {U'ĉ', "c"}, {U'Ċ', "C"}, {U'ċ', "c"}, {U'Č', "C"}, {U'č', "c"}, {U'Ď', "D"}, {U'ď', "d"},
    {U'Đ', "D"}, {U'đ', "d"}, {U'Ē', "E"}, {U'ē', "e"}, {U'Ĕ', "E"}, {U'ĕ', "e"}, {U'Ė', "E"}, {U'ė', "e"},
    {U'Ę', "E"}, {U'ę', "e"}, {U'Ě', "E"}, {U'ě', "e"}, {U'Ĝ', "G"}, {U'ĝ', "g"}, {U'Ğ', "G"}, {U'ğ', "g"},
    {U'Ġ', "G"}, {U'ġ', "g"}, {U'Ģ', "G"}, {U'ģ', "g"}, {U'Ĥ', "H"}, {U'ĥ', "h"}, {U'Ħ', "H"}, {U'ħ', "h"},
    {U'Ĩ', "I"}, {U'ĩ', "i"}, {U'Ī', "I"}, {U'ī', "i"}, {U'Ĭ', "I"}, {U'ĭ', "i"}, {U'Į', "I"}, {U'į', "i"},
    {U'İ', "I"}, {U'ı', "i"}, {U'Ĳ', "IJ"}, {U'ĳ', "ij"}, {U'Ĵ', "J"}, {U'ĵ', "j"}, {U'Ķ', "K"}, {U'ķ', "k"},
    {U'ĸ', "k"}, {U'Ĺ', "L"}, {U'ĺ', "l"}, {U'Ļ', "L"}, {U'ļ', "l"}, {U'Ľ', "L"}, {U'ľ', "l"}, {U'Ŀ', "L"},
    {U'ŀ', "l"}, {U'Ł', "L"}, {U'ł', "l"}, {U'Ń', "N"}, {U'ń', "n"}, {U'Ņ', "N"}, {U'ņ', "n"}, {U'Ň', "N"},
    {U'ň', "n"}, {U'ŉ', "'n"}, {U'Ŋ', "N"}, {U'ŋ', "n"}, {U'Ō', "O"}, {U'ō', "o"}, {U'Ŏ', "O"}, {U'ŏ', "o"},
    {U'Ő', "O"}, {U'ő', "o"}, {U'Œ', "OE"}, {U'œ', "oe"}, {U'Ŕ', "R"}, {U'ŕ', "r"}, {U'Ŗ', "R"}, {U'ŗ', "r"},
    {U'Ř', "R"}, {U'ř', "r"}, {U'Ś', "S"}, {U'ś', "s"}, {U'Ŝ', "S"}, {U'ŝ', "s"}, {U'Ş', "S"}, {U'ş', "s"},
    {U'Š', "S"}, {U'š', "s"}, {U'Ţ', "T"}, {U'ţ', "t"}, {U'Ť', "T"}, {U'ť', "t"}, {U'Ŧ', "T"}, {U'ŧ', "t"},
    {U'Ũ', "U"}, {U'ũ', "u"}, {U'Ū', "U"}, {U'ū', "u"}, {U'Ŭ', "U"}, {U'ŭ', "u"}, {U'Ů', "U"}, {U'ů', "u"},
    {U'Ű', "U"}, {U'ű', "u"}, {U'Ų', "U"}, {U'ų', "u"}, {U'Ŵ', "W"}, {U'ŵ', "w"}, {U'Ŷ', "Y"}, {U'ŷ', "y"},
    {U'Ÿ', "Y"}, {U'Ź', "Z"}, {U'ź', "z"}, {U'Ż', "Z"}, {U'ż', "z"}, {U'Ž', "Z"}, {U'ž', "z"}, {U'ſ', "s"},
    // Latin Extended-B: the florin of code page 437, the Romanian comma letters.
    {U'ƒ', "f"}, {U'Ș', "S"}, {U'ș', "s"}, {U'Ț', "T"}, {U'ț', "t"},
    // Greek letters that stand for units and numbers.
    {U'Ω', "Ohm"}, {U'μ', "u"}, {U'π', "pi"},
    // Typographic blanks, dashes, quotes, dots.
    {U'\u2002', " "}, {U'\u2003', " "}, {U'\u2009', " "}, {U'\u200A', " "}, {U'\u200B', ""}, {U'\u2010', "-"},
    {U'\u2011', "-"}, {U'\u2012', "-"}, {U'\u2013', "-"}, {U'\u2014', "-"}, {U'\u2015', "-"},
    {U'‘', "'"}, {U'’', "'"}, {U'‚', "'"}, {U'‛', "'"}, {U'“', "\""},
    {U'”', "\""}, {U'„', "\""}, {U'‟', "\""}, {U'•', "*"}, {U'…', "..."},
    {U'\u202F', " "}, {U'′', "'"}, {U'″', "\""}, {U'‹', "<"}, {U'›', ">"},
    // Currency, letter-like (the ohm sign) and mathematical signs.
    {U'₧', "Pts"}, {U'€', "EUR"}, {U'™', "(TM)"}, {U'\u2126', "Ohm"}, {U'←', "<-"},
    {U'→', "->"}, {U'\u2212', "-"}, {U'∙', "."}, {U'≈', "~"}, {U'≤', "<="},
    {U'≥', ">="}, {U'\uFEFF', ""},
};
// clang-format on

static_assert(std::ranges::is_sorted(kFoldings, {}, &Folding::ch), "looked up by halving");
static_assert(std::ranges::all_of(kFoldings,
                                  [](const Folding& f) { return f.ascii.size() <= kLongestFolding; }));

// Appends the folding of `ch`; false, with nothing appended, for a character
// without one.
bool appendFolded(std::string& out, char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) {
    out += static_cast<char>(ch);
    return true;
  }
  const Folding* found = std::ranges::lower_bound(kFoldings, ch, {}, &Folding::ch);
  if (found == std::end(kFoldings) || found->ch != ch) return false;
  out += found->ascii;
  return true;
}

void fold(FoldedText& text, char32_t ch) {
  if (!appendFolded(text.ascii, ch) && text.unfolded.find(ch) == std::u32string::npos) text.unfolded += ch;
}

// A CP437 code as the character it stands for in a file: codes 0-31 and 127
// are control characters there.
char32_t fileCharacter(unsigned char code) {
  return code < 0x20 || code == 0x7F ? code : units::cp437ToUnicode(code);
}

bool isControl(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch < 0xA0); }

}  // namespace

FoldedText foldUtf8(std::string_view text) {
  FoldedText folded;
  folded.ascii.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    char32_t ch = length <= 1 ? lead : lead & (0x7F >> length);
    bool valid = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      ch = (ch << 6) | (next & 0x3F);
    }
    fold(folded, valid ? ch : U'\uFFFD');
    i += valid ? length : 1;
  }
  return folded;
}

FoldedText foldCp437(std::string_view text) {
  FoldedText folded;
  folded.ascii.reserve(text.size());
  for (char c : text) fold(folded, fileCharacter(static_cast<unsigned char>(c)));
  return folded;
}

std::string asciiFromUtf8(std::string_view text) { return foldUtf8(text).ascii; }

std::string asciiFromCp437(std::string_view text) { return foldCp437(text).ascii; }

void appendAsciiFromCp437(std::string& out, std::string_view text, std::string_view dropped) {
  for (char c : text) {
    if (dropped.find(c) != std::string_view::npos) continue;
    auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code < 0x7F) {
      out += c;
    } else {
      appendFolded(out, fileCharacter(code));
    }
  }
}

AsciiPiece::AsciiPiece(std::string_view cp437, std::string_view dropped) : text_(cp437) {
  const char drop = dropped.empty() ? '\0' : dropped.front();  // NUL is no printable ASCII anyway
  auto plain = [&](char c) {
    return c >= 0x20 && c < 0x7F && c != drop && (dropped.size() <= 1 || dropped.find(c) == dropped.npos);
  };
  if (std::all_of(cp437.begin(), cp437.end(), plain)) return;
  appendAsciiFromCp437(folded_, cp437, dropped);
  text_ = folded_;
}

std::string namedCharacters(std::u32string_view characters) {
  std::string names;
  for (char32_t ch : characters) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(ch));
    if (!names.empty()) names += ", ";
    if (!isControl(ch)) {
      std::string character;
      units::appendUtf8(character, ch);
      names += units::msg(kQuoted, character) + " (" + code + ")";
    } else {
      names += code;
    }
  }
  return names;
}

}  // namespace exporter
