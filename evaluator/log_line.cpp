// The pieces follow the record layout the logger writes: the call in columns
// 21-37, the locator in 54-59 and the points in 63-67, read together with the
// blanks around them (61-68). Nothing else of a line is read, so the duplicate
// mark behind the points changes nothing.
#include "evaluator/log_line.h"

#include "logger/contest_files.h"

namespace evaluator {
namespace {

// Columns first..last of the line (counted from 1), as far as the line reaches.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
  if (line.size() < first) return {};
  return line.substr(first - 1, last - first + 1);
}

}  // namespace

void splitLogLine(std::string_view line, LogLineFields& fields) {
  line = line.substr(0, kMaxLogLineLength);
  fields.call.assign(columns(line, 21, 37));
  fields.locator.assign(columns(line, 54, 59));
  fields.pointsText.clear();
  for (char c : columns(line, 61, 68)) {
    if (c != ' ') fields.pointsText += c;
  }
}

LogLineFields splitLogLine(std::string_view line) {
  LogLineFields fields;
  splitLogLine(line, fields);
  return fields;
}

std::optional<long> pointsValue(std::string_view pointsText) {
  // Blanks are gone already; the conversion would skip leading ones, but a
  // text that was all blanks must not convert, and it is empty by now.
  if (pointsText.empty()) return std::nullopt;
  logger::NumberConversion n = logger::convertNumber(pointsText);
  if (n.errorPosition != 0) return std::nullopt;
  return n.value;
}

}  // namespace evaluator
