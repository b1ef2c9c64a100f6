// Reading the log in blocks with either line end, after the byte order marks in
// front and up to a DOS end-of-file mark.
#include "evaluator/log_reader.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"
#include "units/files/file_io.h"

namespace evaluator {
namespace {

class LogReaderTest : public ::testing::Test {
 protected:
  test_support::ScratchDir dir{"evaluator"};
};

// CR CR LF (line ends converted twice) ends a line as CR LF does.
TEST_F(LogReaderTest, ReadsEitherLineEndAndCutsLongLines) {
  // A line longer than the reader's block crosses several reads.
  const std::string huge(300000, 'q');
  test_support::writeFile(dir / "a.log", "one\r\ntwo\n\r\n" + std::string(79, 'x') + "\r\r\n" + huge +
                                             "\r\n" + std::string(81, 'y') + "\nlast");
  LogReader reader((dir / "a.log").string());
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.nextLine(line, 80)) lines.emplace_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", std::string(79, 'x'), std::string(80, 'q'),
                                             std::string(80, 'y'), "last"}));
}

TEST_F(LogReaderTest, EndOfFileMarkEndsTheLog) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string block(70000, 'q');  // the mark in the second read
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
    test_support::writeFile(dir / "mark.log", c.bytes);
    LogReader reader((dir / "mark.log").string());
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.nextLine(line, 80)) lines.emplace_back(line);
    EXPECT_EQ(lines, c.lines) << "case " << (&c - cases);
    EXPECT_FALSE(reader.nextLine(line, 80));
  }
}

// A line pieced together across blocks keeps a CR that stands before more
// text beyond its cut; only CRs right before the line end go.
TEST_F(LogReaderTest, OnlyTheCrsOfTheLineEndGoAtACut) {
  const std::string filler(65536 - 8, 'A');  // the second line crosses the first block's end
  test_support::writeFile(dir / "a.log", "\xEF\xBB\xBF" + filler + "\r\nab\r\ra\r\nab\r\r\r\n");
  LogReader reader((dir / "a.log").string());
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.nextLine(line, 3)) lines.emplace_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"AAA", "ab\r", "ab"}));
}

TEST_F(LogReaderTest, EmptyFileHasNoLines) {
  test_support::writeFile(dir / "empty.log", "");
  LogReader reader((dir / "empty.log").string());
  std::string_view line;
  EXPECT_FALSE(reader.nextLine(line, 80));
}

}  // namespace
}  // namespace evaluator
