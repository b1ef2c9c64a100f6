// The one reading of a log: line ends, byte order marks, the end-of-file mark,
// a tail of NUL bytes and blank lines at the end, from a file in blocks and from a text in memory,
// and where the records end for the logger's next one.
#include "contest/log_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace contest {
namespace {

class LogReaderTest : public ::testing::Test {
 protected:
  std::vector<std::string> fileLines(const std::string& bytes, std::size_t maxLength = 80) {
    test_support::writeFile(dir / "a.log", bytes);
    LogReader reader((dir / "a.log").string(), maxLength);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.nextLine(line)) lines.emplace_back(line);
    EXPECT_FALSE(reader.nextLine(line));
    end = reader.end();
    return lines;
  }

  static std::vector<std::string> textLines(const std::string& bytes) {
    LogReader reader{std::string_view(bytes)};
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.nextLine(line)) {
      // Every line is a piece of the text itself.
      EXPECT_TRUE(line.empty() || (line.data() >= bytes.data() && line.data() < bytes.data() + bytes.size()));
      lines.emplace_back(line);
    }
    return lines;
  }

  test_support::ScratchDir dir{"contest"};
  LogEnd end;
};

TEST_F(LogReaderTest, OneRuleForLinesFromAFileAndFromMemory) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
    std::size_t recordsEnd;  // where the logger's next record goes
    bool lineEnded;
  };
  const std::string block(70000, 'q');  // the end in the second read
  auto nuls = [](std::size_t n) { return std::string(n, '\0'); };
  const Case cases[] = {
      {"CR LF", "T\r\none\r\ntwo\r\n", {"T", "one", "two"}, 13, true},
      {"LF alone and CR CR LF", "T\none\r\r\ntwo\n", {"T", "one", "two"}, 12, true},
      {"last line without its end", "T\r\none\r\ntwo", {"T", "one", "two"}, 11, false},
      {"byte order marks", "\xEF\xBB\xBF\xEF\xBB\xBFT\r\none\r\n", {"T", "one"}, 14, true},
      {"mark at the end", "T\r\none\r\n\x1a", {"T", "one"}, 8, true},
      {"mark and a line end", "T\r\none\r\n\x1a\r\n", {"T", "one"}, 8, true},
      {"marks, blanks and line ends", "T\r\none\r\n\x1a \x1a\r\n\r\n  \x1a", {"T", "one"}, 8, true},
      {"mark behind the last line", "T\r\none\x1a", {"T", "one"}, 6, false},
      {"mark after a CR", "T\r\none\r\x1a", {"T", "one"}, 6, false},
      {"blank lines at the end", "T\r\none\r\n\r\n  \r\n\r\n", {"T", "one"}, 8, true},
      {"blank lines between records",
       "T\r\none\r\n\r\n  \r\ntwo\r\n",
       {"T", "one", "", "  ", "two"},
       19,
       true},
      {"mark in the middle is a byte", "T\r\none\r\n\x1a\r\ntwo\r\n", {"T", "one", "\x1a", "two"}, 16, true},
      {"mark inside a record", "T\r\no\x1ane\r\n\x1a", {"T", "o\x1ane"}, 9, true},
      {"NUL in a record", std::string("T\r\no\0e\r\n", 8), {"T", std::string("o\0e", 3)}, 8, true},
      // What a crash in the middle of an append leaves on some file systems.
      {"a last line of NULs", "T\r\none\r\n" + nuls(69), {"T", "one"}, 8, true},
      {"NULs and a line end", "T\r\none\r\n" + nuls(5) + "\r\n", {"T", "one"}, 8, true},
      {"NULs behind a cut-off record", "T\r\none\r\ntw" + nuls(4), {"T", "one", "tw"}, 10, false},
      {"a sparse tail of many blocks", "T\r\none\r\n" + nuls(200000), {"T", "one"}, 8, true},
      {"NULs and marks mixed", "T\r\none\r\n\x1a" + nuls(3) + "\x1a", {"T", "one"}, 8, true},
      {"title only", "T\r\n\r\n", {"T"}, 3, true},
      {"empty", "", {}, 0, false},
      {"only a mark", "\x1a", {}, 0, false},
      {"only blank lines", "\r\n\r\n", {""}, 2, true},
      {"long lines cut",
       "T\r\n" + std::string(81, 'y') + "\nlast",
       {"T", std::string(80, 'y'), "last"},
       89,
       false},
      {"long block and a mark", "T\r\n" + block + "\r\n\x1a", {"T", block.substr(0, 80)}, 70005, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fileLines(c.bytes), c.lines) << c.what;
    EXPECT_EQ(end.recordsEnd, c.recordsEnd) << c.what;
    EXPECT_EQ(end.lineEnded, c.lineEnded) << c.what;
    EXPECT_EQ(end.size, c.bytes.size()) << c.what;
    EXPECT_EQ(textLines(c.bytes), c.lines) << c.what;
  }
}

// The end is found from the back across several blocks of blank lines.
TEST_F(LogReaderTest, BlankLinesAtTheEndLongerThanABlock) {
  std::string tail;
  for (int i = 0; i < 40000; ++i) tail += "  \r\n";
  EXPECT_EQ(fileLines("T\r\none\r\n" + tail + "\x1a"), (std::vector<std::string>{"T", "one"}));
  EXPECT_EQ(end.recordsEnd, 8u);
  // Followed by a record, they are records.
  std::vector<std::string> lines{"T", "one"};
  lines.insert(lines.end(), 40000, "  ");
  lines.emplace_back("two");
  EXPECT_EQ(fileLines("T\r\none\r\n" + tail + "two"), lines);
}

// A line pieced together across blocks keeps a CR that stands before more
// text beyond its cut; only CRs right before the line end go.
TEST_F(LogReaderTest, OnlyTheCrsOfTheLineEndGoAtACut) {
  const std::string filler(65536 - 8, 'A');  // the second line crosses the first block's end
  EXPECT_EQ(fileLines("\xEF\xBB\xBF" + filler + "\r\nab\r\ra\r\nab\r\r\r\n", 3),
            (std::vector<std::string>{"AAA", "ab\r", "ab"}));
}

// The whole log into the logger's table, a contest's history.
TEST_F(LogReaderTest, ReadLogFileGivesTitleAndRecords) {
  test_support::writeFile(dir / "b.log", "Titel\r\neins\r\n\r\nzwei\r\n\x1a");
  LogFileContents log = readLogFile((dir / "b.log").string());
  EXPECT_EQ(log.title, "Titel");
  EXPECT_EQ(log.records, (std::vector<std::string>{"eins", "", "zwei"}));
  EXPECT_EQ(log.end.recordsEnd, 21u);
  EXPECT_THROW(readLogFile((dir / "fehlt.log").string()), std::exception);
}

// A log whose title line is gone starts with a record: every reader takes
// that line as record 1 behind an empty title, so no contact is lost and no
// serial number is given twice. Only a line that starts with a record's date
// and time is taken so.
TEST_F(LogReaderTest, AFirstLineWithARecordsStampIsRecordOne) {
  const std::string r1 = "06.06.2026  14:30   OK1KPA           59001", r2 = "06.06.2026  14:31   DL7XY";
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
    bool untitled;
  };
  const Case cases[] = {
      {"title", "Titel\r\n" + r1 + "\r\n" + r2 + "\r\n", {"Titel", r1, r2}, false},
      {"no title", r1 + "\r\n" + r2 + "\r\n", {"", r1, r2}, true},
      {"no title, one record without its end", r1, {"", r1}, true},
      {"no title behind a byte order mark", "\xEF\xBB\xBF" + r1 + "\n" + r2, {"", r1, r2}, true},
      {"a record of date and time only", "06.06.2026  14:30\r\n", {"", "06.06.2026  14:30"}, true},
      {"a title that starts with a date",
       "06.06.2026 Juni\r\n" + r1 + "\r\n",
       {"06.06.2026 Juni", r1},
       false},
      {"a title that starts with date and time", "06.06.2026  14:3x\r\n", {"06.06.2026  14:3x"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fileLines(c.bytes), c.lines) << c.what;
    EXPECT_EQ(textLines(c.bytes), c.lines) << c.what;
    test_support::writeFile(dir / "c.log", c.bytes);
    const LogFileContents log = readLogFile((dir / "c.log").string());
    EXPECT_EQ(log.untitled, c.untitled) << c.what;
    EXPECT_EQ(log.records.size() + 1, c.lines.size()) << c.what;
  }
}

}  // namespace
}  // namespace contest
