// A program's command line as Linux programs read theirs: --help (-h) and
// --version (-V) answer and end the program, "--" ends the options, any other argument that
// starts with "-" before it is an unknown option. What is left are the
// operands, in order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "units/text/fatal_error.h"

namespace units {

// What a program says about itself. Texts are UTF-8: they go to a terminal
// or a pipe as they stand.
struct ProgramInfo {
  std::string_view name;      // the installed name, "tarvik-logger"
  std::string_view version;   // "3.3.0"
  std::string_view synopsis;  // what follows the name in the usage line, "[--] [NAME]"
  std::string_view help;      // the lines after the synopsis, each ending in "\n"
  std::string_view options;   // option lines of its own, before --help and --version
};

// The name a program was called by: the last component of argv[0], or
// `fallback` when there is none.
std::string calledName(const char* argv0, std::string_view fallback);

// The --help text and the --version line.
std::string helpText(const ProgramInfo& info, std::string_view called);
std::string versionText(const ProgramInfo& info);
// "»tarvik-logger --help« zeigt die Hilfe.", the line under a usage error.
std::string helpHint(std::string_view called);

// The operands of the command line. --help and --version write their text on
// standard output and throw ProgramExit{0}; an unknown option writes a line
// naming it, the synopsis and the help hint on standard error and throws
// ProgramExit{2}.
std::vector<std::string> readCommandLine(int argc, const char* const* argv, const ProgramInfo& info);

// The character set a name given as bytes is read in: the one a terminal
// writes, or, where nothing says which (a pipe, an operand of a script),
// UTF-8 when the bytes are well-formed UTF-8 and Latin-1 when they are not.
enum class NameBytes { Utf8, Latin1, AsGiven };

// A name given as bytes (an operand, a typed or piped line) as CP437, every
// character kept. Nothing when a byte is no text of the set or a character
// has no CP437 code: the name would lose it.
std::optional<std::string> nameFromBytes(std::string_view bytes, NameBytes set);

// The message for bytes nameFromBytes refuses, the name shown with "?"
// for every byte beyond ASCII.
FatalError unreadableName(std::string_view bytes, NameBytes set);

}  // namespace units
