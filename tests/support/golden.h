// Golden files for GoogleTest, under one rule: with UPDATE_GOLDEN=1 in the
// environment the file is written instead of compared, and a reviewer reads
// the diff. Two kinds: byte streams (reports, printer output) compared byte for
// byte, and a console's 80x25 buffer as a readable text file compared line by
// line. A screen file holds the cursor (absolute column and row, shape in hex),
// the 25 rows of characters as UTF-8 between bars (code 0 shown as U+2400), a
// legend of the attributes in use, and 25 rows of one legend letter per cell.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "units/console/console.h"
#include "units/text/cp437.h"

namespace golden {

// Where relative golden paths start: the test target's golden folder if it
// defines one, else the source tree.
inline std::filesystem::path root() {
#if defined(TARVIK_GOLDEN_DIR)
  return TARVIK_GOLDEN_DIR;
#elif defined(TARVIK_SOURCE_DIR)
  return TARVIK_SOURCE_DIR;
#else
  return std::filesystem::current_path();
#endif
}

// Whether this run rewrites the golden files.
inline bool updating() {
  const char* update = std::getenv("UPDATE_GOLDEN");
  return update != nullptr && std::string_view(update) == "1";
}

// A relative golden path in the golden folder or the source tree.
inline std::filesystem::path resolve(const std::string& goldenPath) {
  std::filesystem::path path(goldenPath);
  return path.is_relative() ? root() / path : path;
}

// The one rule: under UPDATE_GOLDEN=1 writes `actual` as the golden file and
// answers false; else answers whether there is a golden file to compare with.
inline bool toCompare(const std::filesystem::path& path, std::string_view actual) {
  if (updating()) {
    std::filesystem::create_directories(path.parent_path());
    test_support::writeFile(path, actual);
    return false;
  }
  if (!std::filesystem::exists(path)) {
    ADD_FAILURE() << "golden file " << path << " is missing; run the test with UPDATE_GOLDEN=1 to write it";
    return false;
  }
  return true;
}

inline constexpr std::string_view kAttrLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

inline std::string rowLabel(int row) {
  char label[4];
  std::snprintf(label, sizeof label, "%02d", row);
  return label;
}

inline std::string hex(unsigned value, int digits) {
  char text[8];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

inline void appendTextRows(const units::Screen& screen, std::vector<std::string>& lines) {
  for (int row = 1; row <= units::kRows; ++row) {
    std::string line = rowLabel(row) + "|";
    for (int column = 1; column <= units::kColumns; ++column) {
      std::uint8_t ch = screen.at(column, row).ch;
      units::appendUtf8(line, ch == 0 ? U'\u2400' : units::cp437ToUnicode(ch));
    }
    lines.push_back(line + "|");
  }
}

// The legend names the attributes in ascending order, a letter each.
inline void appendAttributeRows(const units::Screen& screen, std::vector<std::string>& lines) {
  std::map<std::uint8_t, char> letters;
  for (const units::Cell& cell : screen.cells) letters.emplace(cell.attr, '?');
  if (letters.size() > kAttrLetters.size()) ADD_FAILURE() << "golden: too many attributes to name";
  std::string legend = "attributes";
  std::size_t next = 0;
  for (auto& [attr, letter] : letters) {
    if (next < kAttrLetters.size()) letter = kAttrLetters[next++];
    legend += std::string(" ") + letter + "=" + hex(attr, 2);
  }
  lines.push_back(legend);
  for (int row = 1; row <= units::kRows; ++row) {
    std::string line = rowLabel(row) + "|";
    for (int column = 1; column <= units::kColumns; ++column) line += letters[screen.at(column, row).attr];
    lines.push_back(line + "|");
  }
}

inline std::vector<std::string> render(const units::Console& con) {
  std::vector<std::string> lines;
  int column = con.windowLeft() + con.cursorColumn() - 1;
  int row = con.windowTop() + con.cursorRow() - 1;
  lines.push_back("cursor " + std::to_string(column) + "," + std::to_string(row) + " shape " +
                  hex(con.cursorShape(), 4));
  appendTextRows(con.screen(), lines);
  appendAttributeRows(con.screen(), lines);
  return lines;
}

inline std::vector<std::string> readLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

// The differing lines, each with its line number in the file.
inline std::string diff(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  std::ostringstream out;
  std::size_t count = std::max(expected.size(), actual.size());
  for (std::size_t i = 0; i < count; ++i) {
    const std::string e = i < expected.size() ? expected[i] : "<missing>";
    const std::string a = i < actual.size() ? actual[i] : "<missing>";
    if (e != a) out << "line " << i + 1 << "\n  golden: " << e << "\n  actual: " << a << "\n";
  }
  return out.str();
}

}  // namespace golden

// Compares the console's screen with the golden file at `goldenPath` (relative
// to the golden folder or the source tree), or rewrites it under UPDATE_GOLDEN=1.
inline void expectScreen(const units::Console& con, const std::string& goldenPath) {
  const std::filesystem::path path = golden::resolve(goldenPath);
  const std::vector<std::string> actual = golden::render(con);
  if (!golden::toCompare(path, golden::joinLines(actual))) return;
  const std::vector<std::string> expected = golden::readLines(path);
  if (expected != actual)
    ADD_FAILURE() << "screen differs from " << path << ":\n" << golden::diff(expected, actual);
}

// Compares `bytes` with the golden file at `goldenPath` byte for byte, or
// rewrites it under UPDATE_GOLDEN=1. A difference shows 80 bytes around the
// first differing one.
inline void expectBytes(const std::string& goldenPath, std::string_view bytes) {
  const std::filesystem::path path = golden::resolve(goldenPath);
  if (!golden::toCompare(path, bytes)) return;
  const std::string expected = test_support::readFile(path);
  if (expected == bytes) return;
  std::size_t at = 0;
  while (at < expected.size() && at < bytes.size() && expected[at] == bytes[at]) ++at;
  const std::size_t from = at > 40 ? at - 40 : 0;
  ADD_FAILURE() << goldenPath << " differs at byte " << at << ":\nexpected: " << expected.substr(from, 80)
                << "\nactual:   " << bytes.substr(from, 80);
}
