// The contest files: their exact bytes, the resume with the log as the truth.
#include "contest/contest_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/english_messages.h"
#include "tests/support/record.h"
#include "tests/support/scratch_dir.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace contest {
namespace {

namespace fs = std::filesystem;
using test_support::readFile;
using test_support::writeFile;

// A record with every field filled.
std::string record(const std::string& call, const std::string& points, bool duplicate = false) {
  return test_support::record(
      {.date = "12.06.2024", .time = "14:05", .call = call, .points = points, .duplicate = duplicate});
}

// Every name the programs take keeps its whole extension; a longer name is
// refused, never cut.
TEST(ContestNamesTest, AppendTheWholeExtensionAndRefuseWhatIsTooLong) {
  EXPECT_EQ(stationFileNameFor("juni"), "juni.dat");
  EXPECT_EQ(logFileNameFor("Juni"), "Juni.log");
  EXPECT_EQ(stationFileNameFor("contests/juni"), "contests/juni.dat");
  for (std::size_t length : {kMaxContestName - 3, kMaxContestName - 2, kMaxContestName}) {
    const std::string name(length, 'a');
    EXPECT_NO_THROW(checkContestName(name)) << length;
    EXPECT_EQ(stationFileNameFor(name), name + ".dat");
    EXPECT_EQ(logFileNameFor(name), name + ".log");
  }
  const std::string tooLong(kMaxContestName + 1, 'a');
  EXPECT_THROW(checkContestName(tooLong), units::FatalError);
  EXPECT_THROW(findContestFiles(tooLong), units::FatalError);
}

TEST(LogTableTest, CapacityIsFreeMemoryOver100AtMost5000) {
  const std::pair<std::uint64_t, int> cases[] = {{0, 0},         {99, 0},        {12345, 123},
                                                 {499999, 4999}, {500000, 5000}, {1ull << 40, 5000}};
  for (auto [freeBytes, capacity] : cases) {
    LogTable table;
    allocateLogTable(table, freeBytes);
    EXPECT_EQ(table.capacity, capacity) << freeBytes;
    EXPECT_EQ(table.entries, std::vector<std::string>(static_cast<std::size_t>(capacity))) << freeBytes;
  }
  LogTable measured;
  allocateLogTable(measured);
  EXPECT_GT(measured.capacity, 0);
  EXPECT_LE(measured.capacity, kMaxLogEntries);
}

class ContestFilesTest : public ::testing::Test {
 protected:
  test_support::ScratchDir scratch{"contest"};
  std::string dir = scratch.path().string();
  std::string station;
  std::string log;
  LogTable table;

  void SetUp() override {
    station = dir + "/juni.dat";
    log = dir + "/juni.log";
    allocateLogTable(table, 500000);
  }
  static std::string logText(const std::vector<std::string>& records) {
    std::string text = kTitleLine + "\r\n";
    for (const std::string& r : records) text += r + "\r\n";
    return text;
  }
  static StationData operatorAnswers() {
    StationData sd;
    sd.ownLocator = "JO62QM";
    sd.ownCall = "DL0XYZ";
    sd.group = "b";
    return sd;
  }
};

TEST_F(ContestFilesTest, ANewContestHasItsExactFiles) {
  createContestFiles(station, log, operatorAnswers());
  EXPECT_EQ(readFile(station), "JO62QM\r\n0\r\n0\r\n \r\n \r\nDL0XYZ\r\nb\r\n");
  EXPECT_EQ(readFile(log), "Tarvik V3.2 - Contest-Logger\r\n");
  EXPECT_TRUE(kTitleLine.starts_with("Tarvik V3.2"));
}

TEST_F(ContestFilesTest, ACommitThenAResumeGivesTheNextSerialNumber) {
  createContestFiles(station, log, operatorAnswers());
  StationData sd;
  LogLoad fresh = resumeContestFiles(station, log, sd, table);
  EXPECT_EQ(fresh.titleLine, kTitleLine);
  EXPECT_EQ(sd.entryCounter, 1);

  sd.score = 250;  // what the commit of contact 1 writes
  writeStationFile(station, sd);
  appendLogRecord(log, record("DL1ABC", "250"));
  EXPECT_EQ(readFile(station), "JO62QM\r\n1\r\n250\r\n \r\n \r\nDL0XYZ\r\nb\r\n");
  EXPECT_EQ(readFile(log), logText({record("DL1ABC", "250")}));

  StationData resumed;
  LogLoad load = resumeContestFiles(station, log, resumed, table);
  EXPECT_EQ(load.storedCount, 1);
  EXPECT_EQ(load.adopted, 0);
  EXPECT_EQ(resumed.entryCounter, 2);
  EXPECT_EQ(resumed.score, 250);
  EXPECT_EQ(table.entries[0], record("DL1ABC", "250"));
  EXPECT_EQ(table.entries[1], "");
}

TEST_F(ContestFilesTest, AResumeLoadsTheStoredRecordsAndChangesNoFile) {
  const std::string stationBytes = "JO62QM\r\n3\r\n700\r\n \r\n \r\nDL0XYZ\r\nB\r\n";
  const std::string logBytes =
      logText({record("DL1A", "100"), record("DL2B", "300", true), record("DL3C", "600")});
  writeFile(station, stationBytes);
  writeFile(log, logBytes);
  StationData sd;
  LogLoad load = resumeContestFiles(station, log, sd, table);
  EXPECT_EQ(load.storedCount, 3);
  EXPECT_EQ(load.adopted, 0);
  EXPECT_EQ(sd.entryCounter, 4);
  EXPECT_EQ(sd.score, 700);
  EXPECT_EQ(sd.ownCall, "DL0XYZ");
  EXPECT_EQ(table.entries[1], record("DL2B", "300", true));
  EXPECT_EQ(table.entries[2], record("DL3C", "600"));
  EXPECT_EQ(readFile(station), stationBytes);
  EXPECT_EQ(readFile(log), logBytes);
}

// A log whose title line was cut away: its first line is contact 1, the
// station file's count matches, and the next serial number is the one after
// the last record, not one of them again.
TEST_F(ContestFilesTest, AResumeOfALogWithoutItsTitleGivesNoSerialTwice) {
  const std::string stationBytes = "JO62QM\r\n3\r\n1000\r\n \r\n \r\nDL0XYZ\r\nB\r\n";
  std::string logBytes = logText({record("DL1A", "100"), record("DL2B", "300"), record("DL3C", "600")});
  logBytes.erase(0, kTitleLine.size() + 2);
  writeFile(station, stationBytes);
  writeFile(log, logBytes);
  StationData sd;
  const LogLoad load = resumeContestFiles(station, log, sd, table);
  EXPECT_TRUE(load.untitled);
  EXPECT_EQ(load.missing, 0);
  EXPECT_EQ(sd.entryCounter, 4);
  EXPECT_EQ(sd.score, 1000);
  EXPECT_EQ(table.entries[0], record("DL1A", "100"));
  EXPECT_EQ(readFile(station), stationBytes);
  EXPECT_EQ(readFile(log), logBytes);
}

// Loggers started with the name in any letter case meet at one lock file,
// the folder's case included, and the contest's files are found under it:
// one that the first logger created meanwhile is the second's too.
TEST_F(ContestFilesTest, OneContestLockWhateverTheLetterCase) {
  fs::create_directory(dir + "/k");
  ContestLocks first;
  const ContestFileNames names = lockContest(dir + "/k/neu", first);
  EXPECT_EQ(names.logFile, dir + "/k/neu.log");
  createContestFiles(names.stationFile, names.logFile, operatorAnswers());
  for (const char* other : {"/k/neu", "/k/NEU", "/K/Neu"}) {
    ContestLocks second;
    try {
      lockContest(dir + other, second);
      ADD_FAILURE() << other << " locked twice";
    } catch (const units::FatalError& e) {
      EXPECT_NE(std::string(e.what()).find("bereits in einem anderen Logger"), std::string::npos) << e.what();
    }
  }
  first.release();
  ContestLocks later;
  const ContestFileNames found = lockContest(dir + "/K/NEU", later);
  EXPECT_EQ(found.stationFile, dir + "/k/neu.dat");
  EXPECT_EQ(found.logFile, dir + "/k/neu.log");
  later.release();
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir + "/k")) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"neu.dat", "neu.log"}));
}

// The log is written first at a commit; a run that ends before the station
// file is replaced leaves one record the station file does not count.
TEST_F(ContestFilesTest, AResumeTakesInTheRecordOfACommitCutShort) {
  for (bool duplicate : {false, true}) {
    writeFile(station, "JO62QM\r\n1\r\n100\r\n \r\n \r\nDL0XYZ\r\nB\r\n");
    const std::string logBytes = logText({record("DL1A", "100"), record("DL2B", "250", duplicate)});
    writeFile(log, logBytes);
    StationData sd;
    LogLoad load = resumeContestFiles(station, log, sd, table);
    const int score = duplicate ? 100 : 350;
    EXPECT_EQ(load.storedCount, 1);
    EXPECT_EQ(load.adopted, 1);
    EXPECT_EQ(sd.entryCounter, 3);
    EXPECT_EQ(sd.score, score);
    EXPECT_EQ(table.entries[1], record("DL2B", "250", duplicate));
    EXPECT_EQ(readFile(station), "JO62QM\r\n2\r\n" + std::to_string(score) + "\r\n \r\n \r\nDL0XYZ\r\nB\r\n");
    EXPECT_EQ(readFile(log), logBytes);
  }
}

TEST_F(ContestFilesTest, TakenInPointsNeverMakeAStationFileTheNextStartRefuses) {
  // Hand-edited records with points beyond any contact's, taken in: the
  // score stops at the highest a station file may hold, so it opens again.
  writeFile(station, "JO62QM\r\n1\r\n100\r\n \r\n \r\nDL0XYZ\r\nB\r\n");
  std::vector<std::string> records{record("DL1A", "100")};
  for (int i = 0; i < 200; ++i) records.push_back(record("DL2B", "999999"));
  writeFile(log, logText(records));
  StationData sd;
  resumeContestFiles(station, log, sd, table);
  EXPECT_EQ(sd.score, kMaxScore);
  StationData again;
  EXPECT_NO_THROW(resumeContestFiles(station, log, again, table));
}

// The station file counts more contacts than the log holds: the log is the
// truth, the next contact follows its last record and the score is its points.
TEST_F(ContestFilesTest, ACountHigherThanTheLogContinuesAfterTheLastRecord) {
  writeFile(station, "JO62QM\r\n3\r\n900\r\n \r\n \r\nDL0XYZ\r\nB\r\n");
  writeFile(log, logText({record("DL1A", "100"), record("DL2B", "40")}));
  StationData sd;
  LogLoad load = resumeContestFiles(station, log, sd, table);
  EXPECT_EQ(load.missing, 1);
  EXPECT_EQ(load.adopted, 0);
  EXPECT_TRUE(load.recomputed);
  EXPECT_EQ(sd.entryCounter, 3);
  EXPECT_EQ(sd.score, 140);
  EXPECT_EQ(table.entries[2], "");
  EXPECT_EQ(readFile(station), "JO62QM\r\n2\r\n140\r\n \r\n \r\nDL0XYZ\r\nB\r\n");
}

// Before the count is lowered by more than one, the caller is asked; a no
// leaves both files as they were. One below the count (an earlier program's
// commit cut short between its files) is taken unasked.
TEST_F(ContestFilesTest, LoweringTheCountByMoreThanOneIsAskedFirst) {
  const std::string logBytes = logText({record("DL1A", "100"), record("DL2B", "40")});
  const struct {
    const char* count;
    bool answer;
    bool asked;
    bool taken;
  } cases[] = {{"3", false, false, true},
               {"4", true, true, true},
               {"4", false, true, false},
               {"2", false, false, true},
               {"1", false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.count) + (c.answer ? " yes" : " no"));
    const std::string stationBytes =
        "JO62QM\r\n" + std::string(c.count) + "\r\n900\r\n \r\n \r\nDL0XYZ\r\nB\r\n";
    writeFile(station, stationBytes);
    writeFile(log, logBytes);
    bool asked = false;
    StationData sd;
    auto resume = [&] {
      return resumeContestFiles(station, log, sd, table, [&](const LogLoad& load) {
        asked = true;
        EXPECT_EQ(load.storedCount, 4);
        EXPECT_EQ(load.missing, 2);
        return c.answer;
      });
    };
    if (c.taken) {
      resume();
      EXPECT_EQ(sd.entryCounter, 3);
    } else {
      EXPECT_THROW(resume(), units::FatalError);
      EXPECT_EQ(readFile(station), stationBytes);
    }
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(readFile(log), logBytes);
  }
}

// A locator in small letters (a hand edit) is the station's locator in capitals.
TEST_F(ContestFilesTest, AResumeFoldsTheOwnLocator) {
  writeFile(station, "jo62qm\r\n0\r\n0\r\n \r\n \r\nDL0XYZ\r\nB\r\n");
  writeFile(log, logText({}));
  StationData sd;
  resumeContestFiles(station, log, sd, table);
  EXPECT_EQ(sd.ownLocator, "JO62QM");
}

// A count or score that is not a number reads as 0; taking the log's records
// in on top of the stored score would count them twice. Both come from the log.
TEST_F(ContestFilesTest, ACountOrScoreThatIsNoNumberIsTakenFromTheLog) {
  const std::string logBytes =
      logText({record("DL1A", "100"), record("DL1A", "100", true), record("DL2B", "40")});
  for (const char* lines : {"12 \r\n240", "zehn\r\n240", "3\r\nviel", "3\r\n"}) {
    SCOPED_TRACE(lines);
    writeFile(station, "JO62QM\r\n" + std::string(lines) + "\r\n \r\n \r\nDL0XYZ\r\nB\r\n");
    writeFile(log, logBytes);
    StationData sd;
    LogLoad load = resumeContestFiles(station, log, sd, table);
    EXPECT_TRUE(load.recomputed);
    EXPECT_FALSE(sd.numbersRead);
    EXPECT_EQ(load.adopted, 0);
    EXPECT_EQ(sd.entryCounter, 4);
    EXPECT_EQ(sd.score, 140);
    EXPECT_EQ(readFile(station), "JO62QM\r\n3\r\n140\r\n \r\n \r\nDL0XYZ\r\nB\r\n");
    EXPECT_EQ(readFile(log), logBytes);
  }
}

// Line ends of a second conversion and a UTF-8 byte order mark in the station
// file, as editors leave them (the log's shapes are in
// tests/e2e/mangled_log_test.cpp, for all three programs alike).
TEST_F(ContestFilesTest, ExtraLineEndsAndAByteOrderMarkAreNoContent) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string stationBytes;
    std::string logBytes;
  };
  const Case cases[] = {
      {"CR CR LF", "JO62QM\r\r\n2\r\r\n140\r\r\n", logText({record("DL1A", "100"), record("DL2B", "40")})},
      {"byte order marks", bom + bom + "JO62QM\r\n2\r\n140\r\n",
       logText({record("DL1A", "100"), record("DL2B", "40")})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(station, c.stationBytes);
    writeFile(log, c.logBytes);
    StationData sd;
    LogLoad load = resumeContestFiles(station, log, sd, table);
    EXPECT_EQ(load.adopted, 0);
    EXPECT_FALSE(load.recomputed);
    EXPECT_EQ(sd.ownLocator, "JO62QM");
    EXPECT_EQ(sd.entryCounter, 3);
    EXPECT_EQ(sd.score, 140);
    EXPECT_EQ(load.titleLine, kTitleLine);
    EXPECT_EQ(table.entries[1], record("DL2B", "40"));
  }
}

TEST_F(ContestFilesTest, LongLogLinesAreCutTo80) {
  writeFile(station, "JO62QM\r\n1\r\n0\r\n");
  writeFile(log, std::string(90, 'T') + "\n" + record("DL1A", "5") + std::string(20, 'x') + "\n");
  StationData sd;
  LogLoad load = resumeContestFiles(station, log, sd, table);
  EXPECT_EQ(load.titleLine, std::string(80, 'T'));
  EXPECT_EQ(table.entries[0], record("DL1A", "5") + std::string(13, 'x'));
}

TEST_F(ContestFilesTest, ImpossibleCountsAndScoresAreRefusedWithBothFilesUntouched) {
  const std::string logBytes = logText({record("DL1A", "100")});
  for (std::string count : {"-1", "70000", "5001"}) {
    const std::string stationBytes = "JO62QM\r\n" + count + "\r\n100\r\n \r\n \r\nDL0XYZ\r\nB\r\n";
    writeFile(station, stationBytes);
    writeFile(log, logBytes);
    StationData sd;
    EXPECT_THROW(resumeContestFiles(station, log, sd, table), units::FatalError) << count;
    EXPECT_EQ(readFile(station), stationBytes);
    EXPECT_EQ(readFile(log), logBytes);
  }
  // A score no contest reaches would wrap at the next commit.
  for (std::string score : {"2147483000", "-2147483000", "163835001"}) {
    const std::string stationBytes = "JO62QM\r\n1\r\n" + score + "\r\n \r\n \r\nDL0XYZ\r\nB\r\n";
    writeFile(station, stationBytes);
    StationData sd;
    EXPECT_THROW(resumeContestFiles(station, log, sd, table), units::FatalError) << score;
    EXPECT_EQ(readFile(station), stationBytes);
  }
  writeFile(station, "JO62QM\r\n1\r\n163835000\r\n \r\n \r\nDL0XYZ\r\nB\r\n");
  StationData highest;
  EXPECT_NO_THROW(resumeContestFiles(station, log, highest, table));
  writeFile(station, "JO62QM\r\n5001\r\n100\r\n \r\n \r\nDL0XYZ\r\nB\r\n");
  try {
    StationData sd;
    resumeContestFiles(station, log, sd, table);
    FAIL() << "no error";
  } catch (const units::FatalError& e) {
    EXPECT_EQ(std::string(e.what()),
              units::utf8ToCp437("Die Stationsdatei »") + station +
                  units::utf8ToCp437("« nennt 5001 Kontakte, möglich sind höchstens 5000."));
  }
}

// Under English every refusal of a start is one English sentence that names
// the file and its numbers.
TEST_F(ContestFilesTest, TheStartsRefusalsInEnglish) {
  const test_support::EnglishMessages english;
  const std::string two = logText({record("DL1A", "100"), record("DL2B", "40")});
  const auto stationWith = [](const std::string& count, const std::string& score) {
    return "JO62QM\r\n" + count + "\r\n" + score + "\r\n \r\n \r\nDL0XYZ\r\nB\r\n";
  };
  const std::string quoted = "\"" + station + "\"";
  const struct {
    std::string stationBytes;
    std::uint64_t freeBytes;  // the table's room
    std::string message;
  } cases[] = {
      {stationWith("5001", "0"), 500000,
       "The station file " + quoted + " gives 5001 contacts, at most " + std::to_string(kMaxLogEntries) +
           " are possible."},
      {stationWith("-1", "0"), 500000,
       "The station file " + quoted + " gives -1 contacts, which is not a valid count."},
      {stationWith("2", std::to_string(kMaxScore + 1)), 500000,
       "The station file " + quoted + " gives " + std::to_string(kMaxScore + 1) + " points, at most " +
           std::to_string(kMaxScore) + " are possible."},
      {stationWith("1", "0"), 100, "The log file \"" + log + "\" holds 2 contacts, at most 1 are possible."},
      {stationWith("4", "0"), 500000,
       "Start ended: the station file " + quoted +
           " counts 4 contacts, the log file holds 2; both files are unchanged."},
  };
  for (const auto& c : cases) {
    writeFile(station, c.stationBytes);
    writeFile(log, two);
    allocateLogTable(table, c.freeBytes);
    StationData sd;
    try {
      resumeContestFiles(station, log, sd, table, [](const LogLoad&) { return false; });
      ADD_FAILURE() << "no error: " << c.message;
    } catch (const units::FatalError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
  StationData counted;
  counted.entryCounter = 2;
  allocateLogTable(table, 100);
  try {
    loadLogTable(log, counted, table);
    ADD_FAILURE() << "no error";
  } catch (const units::FatalError& e) {
    EXPECT_EQ(e.what(),
              "The station file of the log file \"" + log + "\" gives 2 contacts, at most 1 are possible.");
  }
  ContestLocks first, second;
  lockContest(dir + "/juni", first);
  try {
    lockContest(dir + "/juni", second);
    ADD_FAILURE() << "locked twice";
  } catch (const units::FatalError& e) {
    EXPECT_EQ(e.what(), "The contest \"" + log + "\" is already open in another logger.");
  }
  const std::string tooLong(kMaxContestName + 1, 'a');
  try {
    checkContestName(tooLong);
    ADD_FAILURE() << "taken";
  } catch (const units::FatalError& e) {
    EXPECT_EQ(e.what(), "The name \"" + tooLong + "\" is too long: a contest name has at most " +
                            std::to_string(kMaxContestName) + " characters, the folder included.");
  }
}

TEST_F(ContestFilesTest, ALogLongerThanTheTableIsRefused) {
  allocateLogTable(table, 200);  // two entries
  writeFile(station, "JO62QM\r\n2\r\n0\r\n");
  const std::string logBytes = logText({record("A", "1"), record("B", "2"), record("C", "3")});
  writeFile(log, logBytes);
  StationData sd;
  EXPECT_THROW(resumeContestFiles(station, log, sd, table), units::FatalError);
  EXPECT_EQ(readFile(station), "JO62QM\r\n2\r\n0\r\n");
  EXPECT_EQ(readFile(log), logBytes);
}

TEST_F(ContestFilesTest, AStationFileWithoutItsLogEndsTheResume) {
  writeFile(station, "JO62QM\r\n0\r\n0\r\n");
  StationData sd;
  EXPECT_THROW(resumeContestFiles(station, log, sd, table), units::FatalError);
  EXPECT_FALSE(fs::exists(log));
}

TEST_F(ContestFilesTest, ALoneLogIsAdoptedAndKept) {
  const std::string logBytes = "Alter Titel\r\n" + record("DL1A", "100") + "\r\n" +
                               record("DL1A", "100", true) + "\r\n" + record("DL2B", "40");
  writeFile(log, logBytes);
  StationData sd = operatorAnswers();
  LogLoad load = adoptLogFile(station, log, sd, table);
  EXPECT_EQ(load.titleLine, "Alter Titel");
  EXPECT_EQ(load.adopted, 3);
  EXPECT_EQ(sd.entryCounter, 4);
  EXPECT_EQ(sd.score, 140);
  EXPECT_EQ(table.entries[2], record("DL2B", "40"));
  EXPECT_EQ(readFile(station), "JO62QM\r\n3\r\n140\r\n \r\n \r\nDL0XYZ\r\nb\r\n");
  EXPECT_EQ(readFile(log), logBytes + "\r\n");  // the last line gets its line end
}

// A log cut off inside its last line, as a write lost with the power leaves
// it (its end NUL bytes on some file systems), or ending in what an editor
// adds (an end-of-file mark, blank lines):
// the resume completes the line and cuts away what follows the last record,
// so the next record gets a line of its own and keeps its serial number.
TEST_F(ContestFilesTest, AResumeMakesTheLogEndReadyForTheNextRecord) {
  const std::string first = record("DL1A", "100");
  const std::string second = record("DL2B", "250");
  struct Case {
    const char* name;
    std::string stationCount;
    std::string logBytes;
    std::string completed;  // the log after the resume
    int entries;            // records after the resume
  };
  const Case cases[] = {
      {"inside a record", "1", logText({first}) + second.substr(0, 40),
       logText({first, second.substr(0, 40)}), 2},
      {"between CR and LF", "1", logText({first}) + second + "\r", logText({first, second}), 2},
      {"in the title line", "0", "Tarvik V3", "Tarvik V3\r\n", 0},
      {"before the title line", "0", "", logText({}), 0},
      {"nowhere, LF alone", "1", kTitleLine + "\n" + first + "\n", kTitleLine + "\n" + first + "\n", 1},
      {"behind a mark", "1", logText({first}) + "\x1a", logText({first}), 1},
      {"behind marks and blank lines", "1", logText({first}) + "\x1a\r\n  \r\n\x1a\x1a", logText({first}), 1},
      {"a mark right behind the record", "1", logText({first}) + second + "\r\x1a", logText({first, second}),
       2},
      {"behind blank lines", "1", logText({first}) + "\r\n   \r\n", logText({first}), 1},
      {"a mark before a record stays", "2", logText({first}) + "\x1a\r\n" + second + "\r\n",
       logText({first, "\x1a", second}), 3},
      {"a lone mark", "0", "\x1a", logText({}), 0},
      // An append a crash cut short, where the file system kept its length
      // but not its bytes.
      {"behind a line of NULs", "1", logText({first}) + std::string(second.size() + 2, '\0'),
       logText({first}), 1},
      {"NULs behind part of a record", "1", logText({first}) + second.substr(0, 30) + std::string(39, '\0'),
       logText({first, second.substr(0, 30)}), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(station, "JO62QM\r\n" + c.stationCount + "\r\n100\r\n \r\n \r\nDL0XYZ\r\nB\r\n");
    writeFile(log, c.logBytes);
    StationData sd;
    resumeContestFiles(station, log, sd, table);
    EXPECT_EQ(readFile(log), c.completed);
    EXPECT_EQ(sd.entryCounter, c.entries + 1);

    const std::string next = record("OK1XYZ", "5");
    appendLogRecord(log, next);
    StationData again;
    resumeContestFiles(station, log, again, table);
    EXPECT_EQ(again.entryCounter, c.entries + 2);
    EXPECT_EQ(table.entries[static_cast<std::size_t>(c.entries)], next);
  }
}

TEST_F(ContestFilesTest, CreatingFailsWithoutLeavingHalfAPair) {
  StationData sd = operatorAnswers();
  EXPECT_THROW(createContestFiles(dir + "/fehlt/juni.dat", dir + "/fehlt/juni.log", sd), units::FatalError);

  fs::create_directory(station);  // the station file's name is taken
  EXPECT_THROW(createContestFiles(station, log, sd), units::FatalError);
  EXPECT_FALSE(fs::exists(log));
  fs::remove(station);

  writeFile(log, "fremd\r\n");  // an existing log is never overwritten
  EXPECT_THROW(createContestFiles(station, log, sd), units::FatalError);
  EXPECT_EQ(readFile(log), "fremd\r\n");
  EXPECT_FALSE(fs::exists(station));
}

}  // namespace
}  // namespace contest
