// The EDI header's lines in the order of the REG1TEST definition, and the
// header file: the lines the contest files cannot know (name, address,
// operators, equipment), kept once per station as `Key=value` lines in UTF-8
// (Latin-1 and Windows-1252 are read too); `Remarks=text` lines fill the
// [Remarks] section. '#' begins a comment line. The file lives in $XDG_CONFIG_HOME/tarvik/
// edi-header, or ~/.config/tarvik/edi-header without that variable.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exporter {

enum class HeaderSource {
  Computed,  // from the contest files
  Station,   // from the header file
  Contest,   // from an option, else the header file
};

struct HeaderKey {
  std::string_view key;
  HeaderSource source;
  std::string_view meaning;  // German, for the template
};

// Every header line of the definition, in its order.
extern const std::array<HeaderKey, 36> kHeaderKeys;

// Values by key, 7-bit ASCII.
using HeaderValues = std::map<std::string, std::string, std::less<>>;

struct HeaderFile {
  HeaderValues values;
  std::vector<std::string> remarks;  // the [Remarks] lines, ASCII
  std::vector<std::string> notes;    // lines the reader did not take, its encoding if not UTF-8; German
};

// $XDG_CONFIG_HOME/tarvik/edi-header, else $HOME/.config/tarvik/edi-header;
// nothing when neither variable is set.
std::optional<std::string> defaultHeaderPath();

// The values of the file's lines. A key is matched without regard to letter
// case; an unknown key, a computed one and a line without "=" become notes.
// Throws FatalError when the file cannot be read.
HeaderFile readHeaderFile(const std::string& path);
HeaderFile parseHeaderLines(const std::vector<std::string>& lines);

// The file's bytes: UTF-8 (a byte order mark skipped), else Windows-1252 when
// it holds one of that set's characters from 80h to 9Fh, else Latin-1, said
// in a note; lines end in CR LF, LF or CR alone.
HeaderFile parseHeaderText(std::string_view bytes);

// The commented template: every line of the header file, empty.
std::string headerTemplate();

// Writes the template where `path` says, its folders created first. Throws
// FatalError when that fails; an existing file is never replaced.
void writeHeaderTemplate(const std::string& path);

// The keys an operator fills in the template, for the one line that says so.
std::string keysToFill();

}  // namespace exporter
