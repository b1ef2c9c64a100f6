// Helpers for the evaluator's tests: contest files as lines joined with CR LF,
// and log records built in the logger's column layout.
#pragma once

#include <string>
#include <vector>

namespace evaluator::testing {

// Lines joined with CR LF after each, as the contest files have them.
inline std::string crlfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

inline std::string padRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// A record as the logger writes it: date, time, call (17), sent (8), received
// (8), locator and three blanks, points in five, the duplicate mark.
inline std::string record(const std::string& call, const std::string& locator, int points,
                          bool duplicate = false, int serial = 1) {
  std::string serialText = std::to_string(1000 + serial).substr(1);
  std::string pointsText = std::to_string(points);
  return "15.06.2024  14:05   " + padRight(call, 17) + padRight("59" + serialText, 8) + padRight("59011", 8) +
         locator + "   " + padRight("", 5 - pointsText.size()) + pointsText + (duplicate ? "   *" : "");
}

}  // namespace evaluator::testing
