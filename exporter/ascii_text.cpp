/*
 * Reduces CP437 and UTF-8 text to printable ASCII. Both readers turn the input into Unicode code
 * points and pass them to appendAscii, which holds the one table of replacements; only CP437 bytes
 * that are printable ASCII already go around it.
 */
#include "exporter/ascii_text.h"

#include "units/text/cp437.h"

namespace exporter {
namespace {

void appendAscii(std::string& out, char32_t ch) {
  switch (ch) {
    case U'ä':
      out += "ae";
      return;
    case U'ö':
      out += "oe";
      return;
    case U'ü':
      out += "ue";
      return;
    case U'Ä':
      out += "Ae";
      return;
    case U'Ö':
      out += "Oe";
      return;
    case U'Ü':
      out += "Ue";
      return;
    case U'ß':
      out += "ss";
      return;
    case U'\u2013':  // dashes
    case U'\u2014':
      out += '-';
      return;
    case U'\u2018':  // quotes
    case U'\u2019':
    case U'\u201A':
      out += '\'';
      return;
    case U'\u201C':
    case U'\u201D':
    case U'\u201E':
      out += '"';
      return;
    default:
      break;
  }
  if (ch >= 0x20 && ch < 0x7F) out += static_cast<char>(ch);
}

}  // namespace

void appendAsciiFromCp437(std::string& out, std::string_view text, std::string_view dropped) {
  for (char c : text) {
    auto code = static_cast<unsigned char>(c);
    // Compared with the input byte, before conversion: dropping 'a' would still leave the "ae"
    // made from an ä.
    if (dropped.find(c) != std::string_view::npos) continue;
    if (code >= 0x20 && code < 0x7F) {
      out += c;
    } else if (code >= 0x80) {
      appendAscii(out, units::cp437ToUnicode(code));
    }
    // Codes 0-31 and 127 are control characters in a file, not the screen's
    // glyphs: left out.
  }
}

std::string asciiFromCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendAsciiFromCp437(out, text);
  return out;
}

std::string asciiFromUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    // A stray continuation byte, or a sequence cut off by the end of the text, costs one byte; the
    // bound also keeps text[i + k] below inside the text.
    if (length == 0 || i + length > text.size()) {
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits, 0x1F for two bytes: C3 BC gives 3, then 3 << 6
    // | 0x3C = 0xFC, the ü.
    char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      valid = valid && (next & 0xC0) == 0x80;
      ch = (ch << 6) | (next & 0x3F);
    }
    if (valid) {
      appendAscii(out, ch);
      i += length;
    } else {
      // Only the lead is skipped, so in C3 41 the A is still read.
      ++i;
    }
  }
  return out;
}

}  // namespace exporter
