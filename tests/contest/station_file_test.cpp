// The station file: written exactly, read leniently, each program's lengths of
// its texts.
#include "contest/station_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scratch_dir.h"

namespace contest {
namespace {

using test_support::readFile;
using test_support::writeFile;

class StationFileTest : public ::testing::Test {
 protected:
  test_support::ScratchDir scratch{"station"};
  // Declared after scratch because its initializer calls scratch.file(), and members are
  // initialized in order of declaration.
  std::string station = scratch.file("juni.dat");
};

TEST_F(StationFileTest, WrittenAsSevenLinesWithTheCountAsItStands) {
  StationData sd;
  sd.ownLocator = "JO62QM";
  sd.entryCounter = 12;
  sd.score = 4711;
  sd.ownCall = "DL0XYZ/P";
  sd.group = "b";
  writeStationFile(station, sd);
  EXPECT_EQ(readFile(station), "JO62QM\r\n12\r\n4711\r\n \r\n \r\nDL0XYZ/P\r\nb\r\n");
}

TEST_F(StationFileTest, ReadLeniently) {
  struct Case {
    std::string bytes;
    std::string locator;
    int counter;
    int score;
    std::string call;
    std::string group;
  };
  // Bare LF ends a line as well as CRLF, missing lines give empty texts and zeros, and a number
  // that does not convert or overflows gives 0. Texts are cut to 6, 8 and 8 characters. The bytes
  // with a NUL need their length of 24 spelled out, since a plain literal would end at the first
  // NUL.
  const Case cases[] = {
      {"JO62QM\n4\n812\n \n \nDL0XYZ\nB\n", "JO62QM", 4, 812, "DL0XYZ", "B"},
      {"JO62QMXX\r\n$1F\r\n  -5\r\n", "JO62QM", 31, -5, "", ""},
      {"JO62\r\nzwei\r\n12x\r\nx\r\ny\r\nDL0ABCDEFG\r\nGRUPPE789\r\n", "JO62", 0, 0, "DL0ABCDE", "GRUPPE78"},
      {"", "", 0, 0, "", ""},
      {std::string("JO\0QM\r\n1\r\n2\r\n \r\n \r\nD\0L\r\n", 24), std::string("JO\0QM", 5), 1, 2,
       std::string("D\0L", 3), ""},
      {"AB12CD\r\n1\r\n99999999999\r\n", "AB12CD", 1, 0, "", ""},
  };
  for (const Case& c : cases) {
    writeFile(station, c.bytes);
    StationData sd = loadStationFile(station);
    EXPECT_EQ(sd.ownLocator, c.locator) << c.bytes;
    EXPECT_EQ(sd.entryCounter, c.counter) << c.bytes;
    EXPECT_EQ(sd.score, c.score) << c.bytes;
    EXPECT_EQ(sd.ownCall, c.call) << c.bytes;
    EXPECT_EQ(sd.group, c.group) << c.bytes;
  }
}

TEST_F(StationFileTest, EachProgramKeepsItsOwnLengthsOfTheTexts) {
  // Each text is longer than at least one program's limit: the logger keeps 6, 8 and 8 characters,
  // the evaluator 8, 8 and 4, so GRUPPE789 becomes GRUPPE78 or GRUP.
  writeFile(station, "JO62QMXX\r\n3\r\n700\r\nx\r\ny\r\nDL0ABCDEFG\r\nGRUPPE789\r\n");
  const StationData logger = readStationTexts(station, kLoggerTextLengths);
  EXPECT_EQ(logger.ownLocator, "JO62QM");
  EXPECT_EQ(logger.ownCall, "DL0ABCDE");
  EXPECT_EQ(logger.group, "GRUPPE78");
  const StationData evaluator = readStationTexts(station, kEvaluatorTextLengths);
  EXPECT_EQ(evaluator.ownLocator, "JO62QMXX");
  EXPECT_EQ(evaluator.ownCall, "DL0ABCDE");
  EXPECT_EQ(evaluator.group, "GRUP");
  // The file says 3 and 700, so 1 and 0 show that neither number came from it.
  EXPECT_EQ(evaluator.entryCounter, 1);  // lines 2 to 5 are not read
  EXPECT_EQ(evaluator.score, 0);
}

}  // namespace
}  // namespace contest
