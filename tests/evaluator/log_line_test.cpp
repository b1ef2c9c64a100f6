// Cutting log lines at their columns, the points of a line, and reading the
// log in blocks with either line end.
#include "evaluator/log_line.h"

#include <gtest/gtest.h>

#include "evaluator/log_reader.h"
#include "evaluator_fixture.h"

namespace evaluator {
namespace {

using testing::record;

// Table-driven tests take a log line from file bytes to a number. LogReader yields one line at a
// time, splitLogLine cuts a line into call, locator and points text, and pointsValue turns points
// text into a number or nullopt. The stages are tested apart, so no test depends on another's
// result. The reader tests write a file first, then open it with a new LogReader and call nextLine
// until it returns false.
TEST(SplitLogLine, CutsTheColumnsOfARecord) {
  struct Case {
    const char* what;
    std::string line;
    std::string call, locator, pointsText;
  };
  const std::string normal = record("DL1ABC", "JO62QM", 274);
  // The call starts after 20 characters and is 17 wide, so 25 characters leave "DL1AB"; the
  // locator starts after 53, so 56 leave "JO6". Call and locator keep their blanks, the points
  // lose theirs: " 1 2 3 4" gives "1234".
  const Case cases[] = {
      {"normal record", normal, "DL1ABC           ", "JO62QM", "274"},
      {"duplicate mark ignored", record("DK2XY", "JN58TD", 7, true), "DK2XY            ", "JN58TD", "7"},
      {"empty line", "", "", "", ""},
      {"ends inside the call", normal.substr(0, 25), "DL1AB", "", ""},
      {"record without locator or points", normal.substr(0, 53), "DL1ABC           ", "", ""},
      {"ends inside the locator", normal.substr(0, 56), "DL1ABC           ", "JO6", ""},
      {"points cut at column 68", std::string(60, 'x') + " 1 2 3 45678", std::string(17, 'x'), "xxxxxx",
       "1234"},
      {"beyond 80 characters nothing is read", std::string(80, ' ') + "JO62QM 999", std::string(17, ' '),
       "      ", ""},
  };
  for (const Case& c : cases) {
    LogLineFields f = splitLogLine(c.line);
    EXPECT_EQ(f.call, c.call) << c.what;
    EXPECT_EQ(f.locator, c.locator) << c.what;
    EXPECT_EQ(f.pointsText, c.pointsText) << c.what;
  }
}

TEST(SplitLogLine, ReusedFieldsHoldOnlyTheNewLine) {
  LogLineFields f;
  splitLogLine(record("SP3XYZ", "JO82KJ", 237), f);
  // Five characters end before the call column, so all three fields must be emptied, or the values
  // of SP3XYZ would pass for this line's.
  splitLogLine("short", f);
  EXPECT_EQ(f.call, "");
  EXPECT_EQ(f.locator, "");
  EXPECT_EQ(f.pointsText, "");
}

TEST(PointsValue, ConvertsSignedDecimalAndHexadecimal) {
  struct Case {
    const char* text;
    std::optional<long> value;
  };
  // A $ after the sign means hexadecimal: $1F is 1 * 16 + 15 = 31. One bad character voids the
  // whole text, and 2147483647 is the largest value taken, whatever the width of long.
  const Case cases[] = {
      {"274", 274},
      {"+12", 12},
      {"-5", -5},
      {"0", 0},
      {"$1F", 31},
      {"-$10", -16},
      {"40000", 40000},
      {"2147483647", 2147483647L},
      {"", std::nullopt},
      {"12a", std::nullopt},
      {"$", std::nullopt},
      {"-", std::nullopt},
      {"*", std::nullopt},
      {"7*", std::nullopt},
      {"2147483648", std::nullopt},
      {"$G", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pointsValue(c.text), c.value) << c.text;
}

class LogReaderTest : public testing::TempFolder {};

TEST_F(LogReaderTest, ReadsEitherLineEndAndCutsLongLines) {
  // A line longer than the reader's block crosses several reads.
  const std::string huge(300000, 'q');
  testing::writeBytes(dir / "a.log", "one\r\ntwo\n\r\n" + std::string(79, 'x') + "\r\r\n" + huge + "\r\n" +
                                         std::string(81, 'y') + "\nlast");
  LogReader reader((dir / "a.log").string());
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.nextLine(line, 80)) lines.emplace_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", std::string(79, 'x') + "\r",
                                             std::string(80, 'q'), std::string(80, 'y'), "last"}));
}

TEST_F(LogReaderTest, EndOfFileMarkEndsTheLog) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string block(70000, 'q');  // the mark in the second read
  // The mark also ends a line that has no line end, but adds no empty line of its own: a file of
  // just the mark has no lines.
  const Case cases[] = {
      {"one\r\ntwo\r\n\x1a", {"one", "two"}},
      {"one\r\ntwo\x1a", {"one", "two"}},
      {"one\r\ntwo\r\x1a", {"one", "two"}},
      {"one\r\n\x1a\x1a\x1a\x1a", {"one"}},      // padded to a record's end
      {"one\r\n\x1atwo\r\nthree\r\n", {"one"}},  // nothing behind it is read
      {"\x1a", {}},
      {block + "\r\n\x1a", {block.substr(0, 80)}},
  };
  for (const Case& c : cases) {
    testing::writeBytes(dir / "mark.log", c.bytes);
    LogReader reader((dir / "mark.log").string());
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.nextLine(line, 80)) lines.emplace_back(line);
    EXPECT_EQ(lines, c.lines) << "case " << (&c - cases);
    // A further call after the end must not go on to the bytes behind the mark.
    EXPECT_FALSE(reader.nextLine(line, 80));
  }
}

TEST_F(LogReaderTest, EmptyFileHasNoLines) {
  testing::writeBytes(dir / "empty.log", "");
  LogReader reader((dir / "empty.log").string());
  std::string_view line;
  EXPECT_FALSE(reader.nextLine(line, 80));
}

}  // namespace
}  // namespace evaluator
