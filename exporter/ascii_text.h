// The 7-bit ASCII that the outside formats take: umlauts written out (ae, oe,
// ue, Ae, Oe, Ue, ss), every other character outside ASCII left out, and the
// control characters too.
#pragma once

#include <string>
#include <string_view>

namespace exporter {

// From a CP437 text (the contest files).
std::string asciiFromCp437(std::string_view text);

// The same, appended to `out` and without the characters of `dropped`.
void appendAsciiFromCp437(std::string& out, std::string_view text, std::string_view dropped = {});

// From a UTF-8 text (the header file); a byte that is not valid UTF-8 is left
// out.
std::string asciiFromUtf8(std::string_view text);

}  // namespace exporter
