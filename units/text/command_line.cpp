/*
 * Sorts a command line into operands, or answers it and ends the program by throwing ProgramExit.
 * readCommandLine() walks the arguments once from left to right; the name from calledName() goes
 * into the usage line and the error message, so both show what the user typed.
 */
#include "units/text/command_line.h"

#include <cstdio>

#include "units/text/fatal_error.h"

namespace units {
namespace {

constexpr int kUsageStatus = 2;

void writeTo(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

std::string usageLine(const ProgramInfo& info, std::string_view called) {
  return "Aufruf: " + std::string(called) + " " + std::string(info.synopsis) + "\n";
}

}  // namespace

std::string calledName(const char* argv0, std::string_view fallback) {
  std::string_view path = argv0 != nullptr ? argv0 : "";
  std::size_t slash = path.rfind('/');
  // "/usr/bin/tarvik-logger" gives "tarvik-logger", and a path without a slash is taken whole. A
  // path ending in a slash leaves nothing, so the fallback is used.
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return std::string(last.empty() ? fallback : last);
}

std::string helpText(const ProgramInfo& info, std::string_view called) {
  return usageLine(info, called) + std::string(info.help) + "\nOptionen:\n" + std::string(info.options) +
         "  --help       (-h) diese Hilfe zeigen und beenden\n"
         "  --version    (-V) die Version zeigen und beenden\n"
         "\n"
         "Mehr in der Handbuchseite: man " +
         std::string(info.name) + "\n";
}

std::string versionText(const ProgramInfo& info) {
  return std::string(info.name) + " (Tarvik) " + std::string(info.version) + "\n";
}

std::vector<std::string> readCommandLine(int argc, const char* const* argv, const ProgramInfo& info) {
  std::string called = calledName(argc > 0 ? argv[0] : nullptr, info.name);
  std::vector<std::string> operands;
  bool options = true;
  // The first deciding argument wins: "-x --help" ends with status 2 and shows no help text.
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--help" || arg == "-h")) {
      writeTo(stdout, helpText(info, called));
      throw ProgramExit{0};
    } else if (options && (arg == "--version" || arg == "-V")) {
      writeTo(stdout, versionText(info));
      throw ProgramExit{0};
    } else if (options && arg.size() > 1 && arg.front() == '-') {
      std::string message = called + ": unbekannte Option »";
      message.append(arg).append("«\n").append(usageLine(info, called));
      message.append("»").append(called).append(" --help« zeigt die Hilfe.\n");
      writeTo(stderr, message);
      throw ProgramExit{kUsageStatus};
    } else {
      // A lone "-" and an empty argument also land here. After "--" everything does: "-- --help
      // --" yields the operands "--help" and "--".
      operands.emplace_back(arg);
    }
  }
  return operands;
}

}  // namespace units
