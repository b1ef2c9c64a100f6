// Helpers for the evaluator's tests: a temporary folder, files written as raw
// bytes, and log records built in the logger's column layout.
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
