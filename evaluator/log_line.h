// Cutting a log line into the pieces the evaluation reads, and the points of
// a line. Columns are counted from 1; a piece that reaches past the end of the
// line is shorter or empty. Pure functions on CP437 texts.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "evaluator/evaluator_state.h"

namespace evaluator {

// A log line longer than this keeps its first characters.
constexpr std::size_t kMaxLogLineLength = 80;

// The fields refer to `line`, which must outlive them.
LogLineFields splitLogLine(std::string_view line);

// The same, into fields whose storage is reused from line to line.
void splitLogLine(std::string_view line, LogLineFields& fields);

// The points of a line by the number rule of the contest files
// (logger::convertNumber): the whole number that pointsText holds (an optional
// sign, then decimal digits or "$" and hexadecimal digits), or nothing when it
// is empty or holds anything else.
std::optional<long> pointsValueByRule(std::string_view pointsText);

// The same, with the common case of one to nine plain digits (which cannot
// leave the range) taken here, inline, since it runs for every line.
inline std::optional<long> pointsValue(std::string_view pointsText) {
  if (!pointsText.empty() && pointsText.size() <= 9) {
    long value = 0;
    bool digits = true;
    for (char c : pointsText) {
      digits = digits && c >= '0' && c <= '9';
      value = value * 10 + (c - '0');
    }
    if (digits) return value;
  }
  return pointsValueByRule(pointsText);
}

}  // namespace evaluator
