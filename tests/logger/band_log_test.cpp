// Another band's log read while its logger writes it: wherever a look comes,
// the records add up to what the one reader takes from the whole file; a log
// that grew is read from where the last look stopped, one replaced, cut or
// rewritten anew; a half-written line waits for its end; every fault is
// named once, and what was read stays.
#include "logger/band_log.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

#include "contest/log_reader.h"
#include "logger/side_file.h"
#include "tests/support/contest_writer.h"
#include "tests/support/record.h"
#include "tests/support/scratch_dir.h"

namespace logger {
namespace {

namespace fs = std::filesystem;
using test_support::readFile;
using test_support::writeFile;

// What the records come to, as one text a failure shows.
std::string summary(const BandRecords& r) {
  std::string text = "points " + std::to_string(r.points) + ", no record " + std::to_string(r.noRecord) + ";";
  for (const BandContact& c : r.contacts)
    text += " " + std::to_string(c.minute) + "/" + std::to_string(c.points);
  const std::map<std::string, BandCall> calls(r.calls.begin(), r.calls.end());
  for (const auto& [call, seen] : calls)
    text += " " + call + "=" + seen.locator + "@" + std::to_string(seen.minute);
  return text;
}

// The records of the whole text, every line after the title as the one reader gives it.
std::string wholeSummary(std::string_view text) {
  BandRecords records;
  contest::LogReader reader(text);
  std::string_view line;
  if (reader.nextLine(line)) {
    while (reader.nextLine(line)) records.add(line);
  }
  return summary(records);
}

void append(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::app);
  out << bytes;
  ASSERT_TRUE(out.flush());
}

class BandLogTest : public ::testing::Test {
 protected:
  test_support::ScratchDir dir{"band-log"};
  fs::path log = dir / "juni70.log";
};

// Each log's shape ends with a line end, so the whole file's records are the
// complete lines'.
TEST_F(BandLogTest, WhereverALookComesTheRecordsAreTheWholeFilesOnes) {
  const std::string a = test_support::contactRecord("14:05", "DL1ABC", "JO50WS", "220");
  const std::string b = test_support::contactRecord("14:20", "OK1XYZ/P", "JN79AA", "310");
  const std::string dup = test_support::contactRecord("14:30", "DL1ABC/P", "JO50WT", "221", true);
  const std::string noLocator = test_support::recordWithEmptyFields(
      {.date = "06.06.2026", .time = "14:40", .call = "PA3ZZZ", .sent = "59004"});
  const std::string title(contest::kTitleLine);
  const struct {
    const char* shape;
    std::string text;
  } cases[] = {
      {"CR LF", test_support::logFile({a, b, dup, noLocator})},
      {"LF alone", title + "\n" + a + "\n" + b + "\n"},
      {"CR CR LF", title + "\r\r\n" + a + "\r\r\n" + b + "\r\r\n"},
      {"byte order mark in front", "\xEF\xBB\xBF" + title + "\r\n" + a + "\r\n"},
      {"end-of-file mark after the last record", title + "\r\n" + a + "\r\n" + b + "\r\n\x1a"},
      {"a mark with a record behind it is a byte", title + "\r\n" + a + "\r\n\x1a" + b + "\r\n"},
      {"a mark at the end of the last record", title + "\r\n" + a + "\r\n" + b + "\x1a\r\n"},
      {"a mark at the end of a record, more behind it", title + "\r\n" + a + "\x1a\r\n" + b + "\r\n"},
      {"blank lines between and at the end", title + "\r\n" + a + "\r\n\r\n" + b + "\r\n\r\n\r\n"},
      {"a line that is no record", title + "\r\nnur ein Vermerk\r\n" + a + "\r\n"},
      {"only the title", title + "\r\n"},
      {"a byte order mark in a record is a byte", title + "\r\n" + a + "\r\n\xEF\xBB\xBF" + b + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    const std::string expected = wholeSummary(c.text);
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
      writeFile(log, c.text.substr(0, cut));
      BandLog band(log);
      band.look();
      ASSERT_NO_FATAL_FAILURE(append(log, c.text.substr(cut)));
      band.look();
      ASSERT_EQ(summary(*band.records()), expected) << "cut at " << cut;
      for (BandLogFault fault : band.takeFaults())
        ASSERT_EQ(fault, BandLogFault::NoRecord)
            << "cut at " << cut << ": nothing but the lines that are none";
    }
  }
}

// A record changed in place is not read again while the log only grows:
// only the new tail is read.
TEST_F(BandLogTest, ALogThatGrewIsReadFromWhereTheLastLookStopped) {
  writeFile(log, test_support::logFile({test_support::contactRecord("14:05", "DL1ABC", "JO50WS", "220")}));
  BandLog band(log);
  EXPECT_TRUE(band.look());
  std::string text = readFile(log);
  text.replace(text.find("DL1ABC"), 6, "DL9QQQ");
  writeFile(
      log, text + test_support::crlfLines({test_support::contactRecord("14:10", "OK1XYZ", "JN79AA", "310")}));
  EXPECT_TRUE(band.look());
  EXPECT_NE(band.records()->find("DL1ABC"), nullptr);
  EXPECT_EQ(band.records()->find("DL9QQQ"), nullptr);
  EXPECT_NE(band.records()->find("OK1XYZ"), nullptr);
  EXPECT_FALSE(band.look()) << "nothing changed";
  EXPECT_TRUE(band.takeFaults().empty());
}

TEST_F(BandLogTest, ALogReplacedCutOrRewrittenIsReadAnew) {
  const std::string one = test_support::contactRecord("14:05", "DL1ABC", "JO50WS", "220");
  const std::string two = test_support::contactRecord("14:10", "OK1XYZ", "JN79AA", "310");
  const std::string other =
      test_support::contactRecord("14:05", "DL9QQQ", "JO50WS", "220");  // as long as `one`
  const struct {
    const char* change;
    std::function<void(const fs::path&)> make;
    bool named;
  } cases[] = {
      {"another file renamed over it",
       [&](const fs::path& p) {
         writeFile(p.string() + ".neu", test_support::logFile({other}));
         fs::rename(p.string() + ".neu", p);
       },
       true},
      {"cut into its records", [&](const fs::path& p) { writeFile(p, test_support::logFile({other})); },
       true},
      {"rewritten in place, of the same size",
       [&](const fs::path& p) {
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(static_cast<std::streamoff>(readFile(p).find("OK1XYZ")));
         f << "OK2XYZ";
       },
       false},
      {"rewritten and grown, no line end where the last look stopped",
       [&](const fs::path& p) {
         std::string text = readFile(p);
         text.insert(text.size() - 2, " ");
         writeFile(p, text + test_support::crlfLines({other}));
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    writeFile(log, test_support::logFile({one, two}));
    BandLog band(log);
    band.look();
    c.make(log);
    // The file's time may not have moved within its resolution: a look a
    // moment later sees it.
    const fs::file_time_type later = fs::last_write_time(log) + std::chrono::seconds(1);
    fs::last_write_time(log, later);
    EXPECT_TRUE(band.look());
    const std::string now = readFile(log);
    EXPECT_EQ(summary(*band.records()), wholeSummary(now));
    const std::vector<BandLogFault> faults = band.takeFaults();
    EXPECT_EQ(faults,
              c.named ? std::vector<BandLogFault>{BandLogFault::Replaced} : std::vector<BandLogFault>{});
  }
}

// The logger writes a record with one write; a reader may still come between
// its bytes. A line without its end waits for it and is taken once; one that
// stays so is named once, after a grace.
TEST_F(BandLogTest, AHalfWrittenRecordWaitsForItsLineEnd) {
  const std::string first = test_support::contactRecord("14:05", "DL1ABC", "JO50WS", "220");
  const std::string second = test_support::contactRecord("14:10", "OK1XYZ", "JN79AA", "310");
  writeFile(log, test_support::logFile({first}) + second.substr(0, 30));
  BandLog band(log);
  const auto start = BandLog::Clock::now();
  band.look(start);
  EXPECT_EQ(band.records()->contacts.size(), 1u);
  ASSERT_TRUE(band.checkDue().has_value());
  band.look(start + kHalfWrittenGrace / 2);
  EXPECT_TRUE(band.takeFaults().empty()) << "still within the grace";
  band.look(start + kHalfWrittenGrace);
  EXPECT_EQ(band.takeFaults(), std::vector<BandLogFault>{BandLogFault::HalfWritten});
  EXPECT_FALSE(band.checkDue().has_value()) << "named: no look needed for it";
  ASSERT_NO_FATAL_FAILURE(append(log, second.substr(30) + "\r\n"));
  EXPECT_TRUE(band.look(start + kHalfWrittenGrace * 2));
  EXPECT_EQ(summary(*band.records()), wholeSummary(test_support::logFile({first, second})));
  EXPECT_FALSE(band.checkDue().has_value());
  EXPECT_TRUE(band.takeFaults().empty());
}

// What stands in the log's place for a while: named once, the records read
// before stay, and the log is read again once it is back.
TEST_F(BandLogTest, AFaultIsNamedOnceAndWhatWasReadStays) {
  const std::string good =
      test_support::logFile({test_support::contactRecord("14:05", "DL1ABC", "JO50WS", "220")});
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
    BandLogFault fault;
  } cases[] = {
      {"removed", [](const fs::path& p) { fs::remove(p); }, BandLogFault::Missing},
      {"a folder",
       [](const fs::path& p) {
         fs::remove(p);
         fs::create_directory(p);
       },
       BandLogFault::Folder},
      {"a FIFO nobody writes to",
       [](const fs::path& p) {
         fs::remove(p);
         ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
       },
       BandLogFault::NotAFile},
      {"larger than a contest log", [](const fs::path& p) { fs::resize_file(p, kSideFileLimit + 1); },
       BandLogFault::TooLarge},
      {"damaged: lines that are no record",
       [](const fs::path& p) { append(p, "\x01\x02 kaputt\r\n\r\nnoch ein Vermerk\r\n"); },
       BandLogFault::NoRecord},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(log);
    writeFile(log, good);
    BandLog band(log);
    band.look();
    c.make(log);
    band.look();
    band.look();
    EXPECT_EQ(band.takeFaults(), std::vector<BandLogFault>{c.fault});
    EXPECT_NE(band.records()->find("DL1ABC"), nullptr);
    fs::remove_all(log);
    writeFile(log, good + test_support::crlfLines(
                              {test_support::contactRecord("14:10", "OK1XYZ", "JN79AA", "310")}));
    band.look();
    EXPECT_NE(band.records()->find("OK1XYZ"), nullptr) << "read again once it is back";
  }
}

// The other logger holds its log locked for its whole run: reading it needs
// no lock and takes none.
TEST_F(BandLogTest, ALockedLogIsReadAndStaysUntouched) {
  const std::string text =
      test_support::logFile({test_support::contactRecord("14:05", "DL1ABC", "JO50WS", "220")});
  writeFile(log, text);
  const int holder = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  struct stat before {};
  ASSERT_EQ(::stat(log.c_str(), &before), 0);
  BandLog band(log);
  EXPECT_TRUE(band.look());
  EXPECT_NE(band.records()->find("DL1ABC"), nullptr);
  EXPECT_TRUE(band.takeFaults().empty());
  EXPECT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0) << "the lock is still its holder's";
  struct stat after {};
  ASSERT_EQ(::stat(log.c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(readFile(log), text);
  ::close(holder);
}

TEST(BandRecordsTest, ACallIsFoundAsTheDuplicateRuleFindsItWithItsLatestLocator) {
  BandRecords r;
  r.add(test_support::contactRecord("14:05", "DL1ABC", "JO50WS", "220"));
  r.add(test_support::contactRecord("15:10", "DL1ABC/P", "jo50wt", "221", true));
  r.add(test_support::contactRecord("15:20", "OK1XYZ", "JN79", "0"));  // no locator of locator shape
  const struct {
    const char* typed;
    const char* locator;  // null: not in the log
  } cases[] = {
      {"DL1ABC           ", "JO50WT"},
      {"DL1ABC/M", "JO50WT"},
      {"DL1ABC/QRP", nullptr},
      {"OK1XYZ", ""},
      {"DL1AB", nullptr},
  };
  for (const auto& c : cases) {
    const BandCall* found = r.find(c.typed);
    ASSERT_EQ(found != nullptr, c.locator != nullptr) << c.typed;
    if (found != nullptr) {
      EXPECT_EQ(found->locator, c.locator) << c.typed;
    }
  }
  EXPECT_EQ(r.points, 220) << "a duplicate and a contact without locator add nothing";
  EXPECT_EQ(r.contacts.size(), 3u);
}

TEST(BandRecordsTest, TheLastSixtyMinutesByTheClockTheRecordsWereStampedWith) {
  BandRecords r;
  r.add(test_support::contactRecord("12:59", "DL1ABC", "JO50WS", "100"));
  r.add(test_support::contactRecord("13:00", "DL2ABC", "JO50WS", "100"));
  r.add(test_support::contactRecord("13:30", "DL1ABC", "JO50WS", "100", true));
  r.add(test_support::contactRecord("13:59", "DL3ABC", "JO50WS", "100"));
  r.add(test_support::contactRecord("14:01", "DL4ABC", "JO50WS", "100"));
  const long now = stampMinute("06.06.2026", "13:59");
  const BandFigures hour = figuresSince(r, now - 59, now);
  EXPECT_EQ(hour.contacts, 3) << "13:00 to 13:59; 14:01 lies ahead of the clock";
  EXPECT_EQ(hour.points, 200) << "the duplicate is a contact without points";
}

TEST(StampMinuteTest, DatesAndTimesAsMinutesThatSubtract) {
  const struct {
    const char *date, *time, *laterDate, *laterTime;
    long minutes;  // from the first to the second; -1: the first is no stamp
  } cases[] = {
      {"06.06.2026", "13:59", "06.06.2026", "14:00", 1},
      {"31.05.2026", "23:30", "01.06.2026", "00:30", 60},
      {"28.02.2024", "12:00", "01.03.2024", "12:00", 2 * 1440},  // a leap year
      {"31.12.2025", "23:59", "01.01.2026", "00:00", 1},
      {"32.05.2026", "12:00", "", "", -1},
      {"06.13.2026", "12:00", "", "", -1},
      {"06.06.2026", "24:00", "", "", -1},
      {"06.06.2026", "12:60", "", "", -1},
      {"6.6.2026  ", "12:00", "", "", -1},
      {"06.06.2026", "1200 ", "", "", -1},
      {"", "", "", "", -1},
  };
  for (const auto& c : cases) {
    const long first = stampMinute(c.date, c.time);
    if (c.minutes < 0) {
      EXPECT_EQ(first, -1) << c.date << " " << c.time;
      continue;
    }
    EXPECT_GE(first, 0) << c.date;
    EXPECT_EQ(stampMinute(c.laterDate, c.laterTime) - first, c.minutes) << c.date << " " << c.time;
  }
}

}  // namespace
}  // namespace logger
