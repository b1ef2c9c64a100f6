/*
 * Keeps sorted calls in a single text and answers whether a call is in it and which calls hold a
 * typed part. fromText trims the lines of a call file and hands them to fromCalls, which alone
 * builds the text and its offsets. contains does a binary search over the offsets, while
 * containing scans the text itself; both compare upper and lower case as different.
 */
#include "logger/call_list.h"

#include <algorithm>
#include <cstring>

#include "units/text/upper_case.h"

namespace logger {

CallList CallList::fromText(std::string_view text) {
  std::vector<std::string> calls;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] == '#') continue;
    line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
    calls.push_back(units::upperCaseText(std::string(line)));
  }
  return fromCalls(std::move(calls));
}

CallList CallList::fromCalls(std::vector<std::string> calls) {
  // A call with a line end or a blank inside would not be one line of the text.
  std::erase_if(
      calls, [](const std::string& c) { return c.empty() || c.find_first_of("\n ") != std::string::npos; });
  std::sort(calls.begin(), calls.end());
  calls.erase(std::unique(calls.begin(), calls.end()), calls.end());
  CallList list;
  list.count_ = calls.size();
  std::size_t bytes = 1;
  for (const std::string& c : calls) bytes += c.size() + 1;
  list.text_.reserve(bytes);
  list.text_ += '\n';
  list.starts_.reserve(calls.size());
  for (const std::string& c : calls) {
    // DL1A and DK2B give "\nDK2B\nDL1A\n" with starts 1 and 6. The offsets follow the sorted
    // order, which the binary search in contains relies on.
    list.starts_.push_back(static_cast<std::uint32_t>(list.text_.size()));
    list.text_ += c;
    list.text_ += '\n';
  }
  return list;
}

bool CallList::contains(std::string_view call) const {
  auto callAt = [this](std::uint32_t start) {
    return std::string_view(text_).substr(start, text_.find('\n', start) - start);
  };
  auto it = std::lower_bound(starts_.begin(), starts_.end(), call,
                             [&](std::uint32_t start, std::string_view c) { return callAt(start) < c; });
  return it != starts_.end() && callAt(*it) == call;
}

void CallList::containing(std::string_view part, std::size_t limit, std::vector<std::string>& out) const {
  // An empty part would match everywhere, and one with a line end could match across two calls.
  if (part.empty() || part.find('\n') != std::string_view::npos) return;
  const char* begin = text_.data();
  const char* end = begin + text_.size();
  const char* at = begin;
  while (out.size() < limit && at < end) {
    const void* hit = memmem(at, static_cast<std::size_t>(end - at), part.data(), part.size());
    if (hit == nullptr) return;
    const char* found = static_cast<const char*>(hit);
    const char* lineStart = found;
    while (lineStart > begin && lineStart[-1] != '\n') --lineStart;
    // The text ends with a line end and the part holds none, so memchr finds one at or behind the
    // hit.
    const char* lineEnd =
        static_cast<const char*>(std::memchr(found, '\n', static_cast<std::size_t>(end - found)));
    std::string call(lineStart, lineEnd);
    if (std::find(out.begin(), out.end(), call) == out.end()) out.push_back(std::move(call));
    // Going on behind the line end means a call that holds the part twice is met once.
    at = lineEnd + 1;
  }
}

}  // namespace logger
