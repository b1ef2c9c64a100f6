// Two tables: the lines of the EDI header in the order of the REG1TEST
// definition with where each takes its value from, and the lines a header
// file may set. The header file holds what the contest files cannot know
// (name, address, operators, equipment), kept once per station as
// `Key=value` lines in UTF-8 (Latin-1 and Windows-1252 are read too);
// `Remarks=text` lines fill the [Remarks] section. '#' begins a comment line.
// The file lives in $XDG_CONFIG_HOME/tarvik/edi-header, or
// ~/.config/tarvik/edi-header without that variable.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exporter {

// How the template offers a line of the header file.
enum class TemplateLine {
  Fill,       // every station fills it in
  Optional,   // only some need it (a second address line, an exchange)
  Commented,  // better given as an option: commented out
};

// A line the header file may set, in the order of the EDI header.
struct HeaderFileKey {
  std::string_view key;
  const char* meaning;  // the template's comment on it, a message
  TemplateLine line;
};

extern const std::array<HeaderFileKey, 23> kHeaderFileKeys;

// Where a line of the EDI header takes its value from.
enum class EdiSource {
  Header,        // the header file
  Option,        // an option, else the header file
  Section,       // the header file, else the station file's scoring group
  ContestFiles,  // computed from the contest files: never from the header file
};

struct EdiHeaderLine {
  std::string_view key;
  EdiSource source;
};

// Every header line of the definition, in its order, each written by every
// EDI file (also when empty).
extern const std::array<EdiHeaderLine, 36> kEdiHeaderLines;

// Values by key, 7-bit ASCII.
using HeaderValues = std::map<std::string, std::string, std::less<>>;

struct HeaderFile {
  HeaderValues values;
  std::vector<std::string> remarks;  // the [Remarks] lines, ASCII
  std::vector<std::string> notes;    // lines the reader did not take, its encoding if not UTF-8; UTF-8
};

// $XDG_CONFIG_HOME/tarvik/edi-header, else $HOME/.config/tarvik/edi-header;
// nothing when neither variable is set.
std::optional<std::string> defaultHeaderPath();

// The values of the file's lines, folded to ASCII. A key is matched without
// regard to letter case; an unknown key, a computed one, a line without "=",
// characters without an ASCII form, and an SPowe given with a unit or as no
// number of watts become notes. Throws FatalError when the file cannot be read.
HeaderFile readHeaderFile(const std::string& path);
HeaderFile parseHeaderLines(const std::vector<std::string>& lines);

// The file's bytes: UTF-8 (a byte order mark skipped), else Windows-1252 when
// it holds one of that set's characters from 80h to 9Fh, else Latin-1, said
// in a note; lines end in CR LF, LF or CR alone.
HeaderFile parseHeaderText(std::string_view bytes);

// SPowe as the definition takes it, the number of watts: "750 W" is 750,
// "1,5 kW" 1500, "500 mW" 0.5, "2,5" 2.5; `unit` is the unit it stood with
// ("kW"), empty for a bare number. Nothing for a text that gives no number of
// watts, or none for certain ("1.000 W": a thousand, or one?).
struct Watts {
  std::string number;
  std::string unit;
};
std::optional<Watts> wattsOf(std::string_view power);

// The commented template: every line of the header file, empty.
std::string headerTemplate();

// Writes the template where `path` says, its folders created first. Throws
// FatalError when that fails; an existing file is never replaced.
void writeHeaderTemplate(const std::string& path);

// The keys an operator fills in the template, for the one line that says so.
std::string keysToFill();

}  // namespace exporter
