// The 7-bit ASCII that the outside formats take, folded by one table: umlauts
// written out (ae, oe, ue, Ae, Oe, Ue, ss), other Latin letters as their base
// letter, typographic quotes, dashes and blanks as their ASCII forms, signs as
// letters ("EUR", "x", "deg", "u"), a tab as a blank. A character the table
// has no folding for (a control character too) is left out and returned, so
// that the caller names it.
#pragma once

#include <string>
#include <string_view>

namespace exporter {

struct FoldedText {
  std::string ascii;
  std::u32string unfolded;  // the characters left out, each once, in the order met
};

// From a UTF-8 text (the header file, the command line); a byte that is not
// valid UTF-8 is left out as U+FFFD.
FoldedText foldUtf8(std::string_view text);

// From a CP437 text (the contest files); codes 0-31 and 127 are control
// characters here, not the screen's glyphs.
FoldedText foldCp437(std::string_view text);

// The ASCII alone, where nothing is to be said about what was left out.
std::string asciiFromUtf8(std::string_view text);
std::string asciiFromCp437(std::string_view text);

// The same, appended to `out` and without the characters of `dropped`.
void appendAsciiFromCp437(std::string& out, std::string_view text, std::string_view dropped = {});

// How a message names characters left out: »中« (U+4E2D), a control
// character by its code alone (U+0007); UTF-8.
std::string namedCharacters(std::u32string_view characters);

}  // namespace exporter
