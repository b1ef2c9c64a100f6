// Helpers for the evaluator's tests: a temporary folder, files written as raw
// bytes, and log records built by the one record builder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/record.h"

namespace evaluator::testing {

namespace fs = std::filesystem;

inline std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Lines joined with CR LF after each, as the contest files have them.
inline std::string crlfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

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

class TempFolder : public ::testing::Test {
 protected:
  fs::path dir;

  void SetUp() override {
    char name[] = "/tmp/tarvik-evaluator-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override { fs::remove_all(dir); }
};

}  // namespace evaluator::testing
