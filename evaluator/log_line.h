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

LogLineFields splitLogLine(std::string_view line);

// The same, into fields whose storage is reused from line to line.
void splitLogLine(std::string_view line, LogLineFields& fields);

// The points of a line: the whole number that pointsText holds (an optional
// sign, then decimal digits or "$" and hexadecimal digits), or nothing when it
// is empty or holds anything else.
std::optional<long> pointsValue(std::string_view pointsText);

}  // namespace evaluator
