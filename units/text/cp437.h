// Code page 437, the character set of every text in the programs, and its
// conversion to and from Unicode at the edges (terminal, text printers).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace units {

// What Windows editors put in front of a UTF-8 text file; readers skip it.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The glyph of a CP437 code as it stands on a screen: codes 0-31 and 127 are
// their DOS graphic characters (the smiley, the note, ...).
char32_t cp437ToUnicode(std::uint8_t code);

// The CP437 code of a Unicode character, if code page 437 has it. The DOS
// graphic characters of codes 1-31 and 127 map back to those codes; control
// characters map to themselves.
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);

// Appends the UTF-8 form of a Unicode character.
void appendUtf8(std::string& out, char32_t ch);

// CP437 text as UTF-8 for a terminal or a text job. Control codes 0-31 stay as
// control characters (line ends, form feeds), everything else as its glyph.
std::string cp437ToUtf8(std::string_view text);

// UTF-8 text (a command line, a typed name) as CP437; characters that code page
// 437 lacks, and broken sequences, are left out.
std::string utf8ToCp437(std::string_view text);

// A Latin-1 byte (typed on an 8-bit terminal, or in a name that is no UTF-8)
// as its CP437 code; nothing for a C1 control or a letter code page 437 lacks.
std::optional<std::uint8_t> latin1ToCp437(std::uint8_t byte);

// Whether the text is well-formed UTF-8 throughout (plain ASCII is).
bool isUtf8(std::string_view text);

}  // namespace units
