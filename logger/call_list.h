// A list of calls to offer while a call is typed: the calls of a call file
// (MASTER.SCP: one call a line, "#" lines are comments) or of the history.
// The calls stand in one text, one a line, so that the calls holding a typed
// part are found by one search through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace logger {

class CallList {
 public:
  CallList() = default;
  // The calls of a call file's text: blanks around a call left out, lines of
  // "#" and empty lines skipped, each call once, in upper case.
  static CallList fromText(std::string_view text);
  // The calls given, each once.
  static CallList fromCalls(std::vector<std::string> calls);

  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  bool contains(std::string_view call) const;
  // Appends to `out` the calls that hold `part`, in the list's order, until
  // `out` has `limit` calls; calls already in `out` are not appended again.
  void containing(std::string_view part, std::size_t limit, std::vector<std::string>& out) const;

 private:
  std::string text_;                   // "\n" + the sorted calls, each followed by "\n"
  std::vector<std::uint32_t> starts_;  // where each call begins in text_, in sorted order
  std::size_t count_ = 0;
};

}  // namespace logger
