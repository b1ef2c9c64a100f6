// Helpers for the evaluator's tests: log records built by the one record
// builder, contest files by the one contest writer.
#pragma once

#include <string>
#include <vector>

#include "tests/support/contest_writer.h"
#include "tests/support/record.h"

namespace evaluator::testing {

using test_support::crlfLines;

// A record as the logger writes it, with the given call, locator, points and
// serial number.
inline std::string record(const std::string& call, const std::string& locator, int points,
                          bool duplicate = false, int serial = 1) {
  return test_support::record({.date = "15.06.2024",
                               .time = "14:05",
                               .call = call,
                               .sent = "59" + std::to_string(1000 + serial).substr(1),
                               .received = "59011",
                               .locator = locator,
                               .points = std::to_string(points),
                               .duplicate = duplicate});
}

}  // namespace evaluator::testing
