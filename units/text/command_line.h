// A program's command line as Linux programs read theirs: --help (-h) and
// --version (-V) answer and end the program, "--" ends the options, any other argument that
// starts with "-" before it is an unknown option. What is left are the
// operands, in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace units {

// What a program says about itself. Texts are UTF-8: they go to a terminal
// or a pipe as they stand.
struct ProgramInfo {
  std::string_view name;      // the installed name, "tarvik-logger"
  std::string_view version;   // "3.3.0"
  std::string_view synopsis;  // what follows the name in "Aufruf: ", "[--] [NAME]"
  std::string_view help;      // the lines after the synopsis, each ending in "\n"
  std::string_view options;   // option lines of its own, before --help and --version
};

// The name a program was called by: the last component of argv[0], or
// `fallback` when there is none.
std::string calledName(const char* argv0, std::string_view fallback);

// The --help text and the --version line.
std::string helpText(const ProgramInfo& info, std::string_view called);
std::string versionText(const ProgramInfo& info);

// The operands of the command line. --help and --version write their text on
// standard output and throw ProgramExit{0}; an unknown option writes a German
// line and the synopsis on standard error and throws ProgramExit{2}.
std::vector<std::string> readCommandLine(int argc, const char* const* argv, const ProgramInfo& info);

}  // namespace units
