#include "units/text/command_line.h"

#include <algorithm>
#include <cstdio>

#include "units/text/cp437.h"
#include "units/text/fatal_error.h"
#include "units/text/messages.h"
#include "units/text/text_messages.h"

namespace units {
namespace {

constexpr int kUsageStatus = 2;

void writeTo(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

std::string usageLine(const ProgramInfo& info, std::string_view called) {
  return msg(kUsageLine, called, info.synopsis) + "\n";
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
  return usageLine(info, called) + std::string(info.help) + "\n" + tr(kOptionsHeading) + "\n" +
         std::string(info.options) + tr(kHelpOption) + "\n" + tr(kVersionOption) + "\n\n" +
         msg(kManualPage, info.name) + "\n";
}

std::string helpHint(std::string_view called) { return msg(kHelpHint, called) + "\n"; }

std::string versionText(const ProgramInfo& info) {
  return std::string(info.name) + " (Tarvik) " + std::string(info.version) + "\n";
}

std::vector<std::string> readCommandLine(int argc, const char* const* argv, const ProgramInfo& info) {
  std::string called = calledName(argc > 0 ? argv[0] : nullptr, info.name);
  std::vector<std::string> operands;
  bool options = true;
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
      writeTo(stderr, msg(kUnknownOption, called, arg) + "\n" + usageLine(info, called) + helpHint(called));
      throw ProgramExit{kUsageStatus};
    } else {
      operands.emplace_back(arg);
    }
  }
  return operands;
}

namespace {

std::optional<std::string> fromLatin1(std::string_view bytes) {
  std::string name;
  for (char c : bytes) {
    const std::optional<std::uint8_t> code = latin1ToCp437(static_cast<std::uint8_t>(c));
    if (!code) return std::nullopt;
    name += static_cast<char>(*code);
  }
  return name;
}

std::optional<std::string> fromUtf8(std::string_view bytes) {
  if (!isUtf8(bytes)) return std::nullopt;
  std::string name = utf8ToCp437(bytes);
  // Every character but a continuation byte must have come through.
  const auto characters = static_cast<std::size_t>(std::count_if(
      bytes.begin(), bytes.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  if (name.size() != characters) return std::nullopt;
  return name;
}

}  // namespace

std::optional<std::string> nameFromBytes(std::string_view bytes, NameBytes set) {
  if (set == NameBytes::Latin1 || (set == NameBytes::AsGiven && !isUtf8(bytes))) return fromLatin1(bytes);
  return fromUtf8(bytes);
}

FatalError unreadableName(std::string_view bytes, NameBytes set) {
  std::string shown;
  for (char c : bytes) shown += static_cast<unsigned char>(c) < 0x80 ? c : '?';
  return FatalError(msgCp437(set == NameBytes::Utf8 ? kNameNotFromTerminal : kNameBeyondCp437, shown));
}

}  // namespace units
