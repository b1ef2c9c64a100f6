// The commit of a contact on the headless console: the record and the station
// file byte for byte, score and serial number, the redrawn form, duplicates,
// repeated commits, the printer echo and a full table.
#include "logger/commit.h"

#include "contest/contest_files.h"
#include "contest/log_reader.h"
#include "contest/log_record.h"
#include "logger/classify.h"
#include "logger/clock.h"
#include "logger/entry_form.h"
#include "logger/input_line.h"
#include "logger/locator.h"
#include "logger_fixture.h"
#include "tests/support/contest_writer.h"
#include "tests/support/english_messages.h"
#include "tests/support/golden.h"
#include "tests/support/scratch_dir.h"
#include "units/files/file_io.h"
#include "units/printer/printer.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace logger {
namespace {

using test_support::readFile;

class CommitTest : public testing::ContestFixture {
 protected:
  void SetUp() override {
    ContestFixture::SetUp();
    startContest();
  }

  std::string logRecords() const {
    std::string log = readFile(st.logFileName);
    return log.substr(log.find("\r\n") + 2);
  }
};

TEST_F(CommitTest, RecordAndStationFileByteForByte) {
  type({"DL1ABC", "59", "59012", "JN58TD"});
  commit();
  const std::string record = "06.06.2026  14:30   DL1ABC           59001   59012   JN58TD     502";
  EXPECT_EQ(record.size(), 67u);
  EXPECT_EQ(logRecords(), record + "\r\n");
  EXPECT_EQ(readFile(st.stationFileName),
            test_support::stationFile({.ownLocator = "JO62QM", .ownCall = "DL1XYZ", .group = "A"}, 1, 502));
  EXPECT_EQ(st.logTable.entries[0], record);
  EXPECT_EQ(st.stationData.entryCounter, 2);
  EXPECT_EQ(st.serialText, "002");
  EXPECT_FALSE(st.commitRequested);
  EXPECT_FALSE(st.classifyPending);
  // The triple beep: 100 + 50 + 300 + 50 + 100 ms.
  EXPECT_EQ(tones.playedMs(), 600);
  expectScreen(con, "form_after_commit.screen");
}

TEST_F(CommitTest, TheFormAfterACommitInEnglish) {
  test_support::EnglishMessages inEnglish;
  drawEntryForm(con, st);
  type({"DL1ABC", "59", "59012", "JN58TD"});
  commit();
  EXPECT_EQ(logRecords(), "06.06.2026  14:30   DL1ABC           59001   59012   JN58TD     502\r\n");
  expectScreen(con, "form_after_commit_en.screen");
}

// F1 without a call entered since the last commit: nothing is written, the
// serial number is not used up, the notice and the sweep tell the operator.
TEST_F(CommitTest, WithoutACallNothingIsLogged) {
  struct Case {
    const char* name;
    std::initializer_list<const char*> items;
  };
  const Case cases[] = {{"nothing typed", {}}, {"only a report and a locator", {"59", "JN58TD"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    type(c.items);
    const long played = tones.playedMs();
    commit();
    EXPECT_EQ(logRecords(), "");
    EXPECT_EQ(st.stationData.entryCounter, 1);
    EXPECT_EQ(st.stationData.score, 0);
    EXPECT_EQ(tones.playedMs() - played, 200);  // the sweep, not the beep
    EXPECT_NE(con.rowText(23).find("Kein Rufzeichen"), std::string::npos);
  }
}

// The call typed after "Kein Rufzeichen" takes the notice away; a locator
// does not.
TEST_F(CommitTest, TheMissingCallsNoticeGoesWithTheCall) {
  auto messageRow = [this] { return con.rowText(23).substr(7, kNoticeWidth); };
  commit();
  type({"JN58TD"});
  EXPECT_NE(messageRow().find("Kein Rufzeichen"), std::string::npos);
  type({"DL1ABC"});
  EXPECT_EQ(messageRow(), std::string(kNoticeWidth, ' '));
}

// Each notice clears the whole message row: nothing of a longer notice
// before it stays behind.
TEST_F(CommitTest, EveryNoticeClearsTheWholeMessageRow) {
  auto messageRow = [this] { return con.rowText(23).substr(7, kNoticeWidth); };
  auto alone = [](const std::string& notice) {
    return notice + std::string(kNoticeWidth - notice.size(), ' ');
  };
  commit();  // no call: the longest notice of the commit
  ASSERT_NE(messageRow().find("Kein Rufzeichen"), std::string::npos);
  togglePrinter(con, st);
  testing::awaitPrinterAnswer(con, st);
  EXPECT_EQ(messageRow(), alone("Druckerausgabe ist aktiviert."));
  type({"L:JN7OAB"});
  togglePrinter(con, st);
  EXPECT_EQ(messageRow(), alone(""));
  commit();
  type({"DL1ABC"});
  commit();
  EXPECT_EQ(messageRow(), alone(""));
}

// A log renamed over the contest's while another logger holds the new one:
// the commit is refused with a notice, nothing is written and the contact
// stays on the form; once the other lets go, the next F1 logs it.
TEST_F(CommitTest, AReplacedLogThatAnotherLoggerHoldsRefusesTheCommit) {
  st.logMark = units::fileState(st.logFileName);
  const std::string station = readFile(st.stationFileName);
  const std::string edited = contest::kTitleLine + "\r\n";
  test_support::writeFile(path("neu.log"), edited);
  std::filesystem::rename(path("neu.log"), st.logFileName);
  units::FileLock other;
  ASSERT_EQ(units::lockForWriting(st.logFileName, other), units::LockResult::Locked);
  type({"DL1ABC", "59", "59012", "JN58TD"});
  commit();
  EXPECT_EQ(readFile(st.logFileName), edited);
  EXPECT_EQ(readFile(st.stationFileName), station);
  EXPECT_EQ(st.currentQso.call, "DL1ABC           ");
  EXPECT_NE(con.rowText(23).find("Logdatei ersetzt und in einem anderen Logger offen"), std::string::npos);
  other.release();
  commit();
  EXPECT_EQ(logRecords(), "06.06.2026  14:30   DL1ABC           59001   59012   JN58TD     502\r\n");
}

// The log changed under the running logger after three contacts. One that
// no longer holds all three, or ends inside a line, is not written to: the
// commit is refused with both counts named and the contact stays on the form.
// Any other change is read in first, what lies behind its last record cut
// away, and the record goes on the line of its serial number.
TEST_F(CommitTest, AChangedLogIsNeverFollowedBlindly) {
  struct Case {
    const char* what;
    std::function<void(const std::string& log, const std::string& three)> change;
    const char* notice;  // UTF-8
    int nextSerial;      // after the F1: unchanged when refused
  };
  const std::string title = contest::kTitleLine + "\r\n";
  auto renameOver = [this](const std::string& log, const std::string& bytes) {
    test_support::writeFile(path("kopie.log"), bytes);
    std::filesystem::rename(path("kopie.log"), log);
  };
  auto firstRecords = [](const std::string& three, int n) {
    std::size_t at = three.find("\r\n") + 2;
    for (int k = 0; k < n; ++k) at = three.find("\r\n", at) + 2;
    return three.substr(0, at);
  };
  const Case cases[] = {
      {"an older copy renamed over it",
       [&](const std::string& log, const std::string& three) { renameOver(log, firstRecords(three, 1)); },
       "nicht geloggt: Logdatei geändert, Kontakte darin: 1 statt 3.", 4},
      {"cut in place inside the first record",
       [&](const std::string& log, const std::string&) {
         std::filesystem::resize_file(log, title.size() + 10);
       },
       "nicht geloggt: Logdatei geändert, Kontakte darin: 0 statt 3.", 4},
      {"cut in place before the last line end",
       [&](const std::string& log, const std::string& three) {
         std::filesystem::resize_file(log, three.size() - 2);
       },
       "nicht geloggt: Logdatei geändert, Kontakte darin: 2 statt 3.", 4},
      {"a line begun in place",
       [&](const std::string& log, const std::string& three) {
         test_support::writeFile(log, three + "06.06.");
       },
       "nicht geloggt: Logdatei geändert, sie endet mitten in einer Zeile.", 4},
      {"NULs in place, as a crash in mid-append leaves them",
       [&](const std::string& log, const std::string& three) {
         std::filesystem::resize_file(log, three.size() + 69);
       },
       "Logdatei geändert und neu gelesen: 3 Kontakte wie bisher.", 5},
      {"an end-of-file mark added",
       [&](const std::string& log, const std::string& three) {
         test_support::writeFile(log, three + "\x1a");
       },
       "Logdatei geändert und neu gelesen: 3 Kontakte wie bisher.", 5},
      {"a copy with one more record renamed over it",
       [&](const std::string& log, const std::string& three) {
         renameOver(log, three + firstRecords(three, 1).substr(title.size()));
       },
       "Logdatei ersetzt und neu gelesen: 4 Kontakte statt 3.", 6},
      {"removed", [&](const std::string& log, const std::string&) { std::filesystem::remove(log); },
       "nicht geloggt: Datei oder Verzeichnis nicht gefunden", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startContest(std::string("c") + std::to_string(&c - cases));
    st.logMark = units::fileState(st.logFileName);
    for (const char* call : {"DL1ABC", "OK1XYZ", "SP1AB"}) {
      type({call, "59", "59012", "JN58TD"});
      commit();
    }
    const std::string three = readFile(st.logFileName);
    c.change(st.logFileName, three);
    const bool exists = std::filesystem::exists(st.logFileName);
    const std::string changed = exists ? readFile(st.logFileName) : "";
    const std::string station = readFile(st.stationFileName);
    type({"G4ABC", "59", "59012", "JN58TD"});
    commit();
    EXPECT_NE(con.rowText(23).find(units::utf8ToCp437(c.notice)), std::string::npos) << con.rowText(23);
    EXPECT_EQ(st.stationData.entryCounter, c.nextSerial);
    if (c.nextSerial == 4) {
      EXPECT_EQ(exists ? readFile(st.logFileName) : "", changed);
      EXPECT_EQ(readFile(st.stationFileName), station);
      EXPECT_EQ(st.currentQso.call, "G4ABC            ");
      continue;
    }
    const std::vector<std::string> records = contest::readLogFile(st.logFileName).records;
    ASSERT_EQ(records.size(), static_cast<std::size_t>(c.nextSerial - 1));
    EXPECT_EQ(records.back().substr(contest::kRecord.call.first - 1, 5), "G4ABC");
    EXPECT_EQ(records.back().substr(contest::kRecord.sent.first + 1, 3),
              "00" + std::to_string(c.nextSerial - 1));
    EXPECT_TRUE(readFile(st.stationFileName).starts_with("JO62QM\r\n" + std::to_string(c.nextSerial - 1)));
  }
}

// A refused commit keeps the contact: once the log is back as it was, F1
// logs it with the serial number it would have had.
TEST_F(CommitTest, ARestoredLogTakesTheRecordKeptOnTheForm) {
  st.logMark = units::fileState(st.logFileName);
  type({"DL1ABC", "59", "59012", "JN58TD"});
  commit();
  const std::string one = readFile(st.logFileName);
  std::filesystem::resize_file(st.logFileName, one.size() - 5);
  type({"OK1XYZ", "59", "59013", "JO62QN"});
  commit();
  EXPECT_EQ(st.stationData.entryCounter, 2);
  test_support::writeFile(st.logFileName, one);
  commit();
  EXPECT_EQ(logRecords(),
            "06.06.2026  14:30   DL1ABC           59001   59012   JN58TD     502\r\n"
            "06.06.2026  14:30   OK1XYZ           59002   59013   JO62QN       5\r\n");
}

// A replaced log whose reading fails halfway (here its station file cannot be
// read) refuses the commit with the reason; F1 again, once it can be read,
// logs into the log this run has locked by then, not refused as another's.
TEST_F(CommitTest, AReplacedLogReadInAfterAFailureIsTheRunsOwn) {
  st.logMark = units::fileState(st.logFileName);
  contest::lockContest(path("juni"), st.locks);
  test_support::writeFile(path("kopie.log"), readFile(st.logFileName));
  std::filesystem::rename(path("kopie.log"), st.logFileName);
  std::filesystem::rename(st.stationFileName, path("weg.dat"));
  std::filesystem::create_directory(st.stationFileName);
  type({"DL1ABC", "59", "59012", "JN58TD"});
  commit();
  EXPECT_NE(con.rowText(23).find("nicht geloggt: "), std::string::npos) << con.rowText(23);
  EXPECT_EQ(logRecords(), "");
  std::filesystem::remove(st.stationFileName);
  std::filesystem::rename(path("weg.dat"), st.stationFileName);
  commit();
  EXPECT_EQ(logRecords(), "06.06.2026  14:30   DL1ABC           59001   59012   JN58TD     502\r\n");
}

// After a commit the contact is empty: F1 again (a key held down) logs no copy.
TEST_F(CommitTest, ACommitEmptiesTheContact) {
  type({"DL1ABC", "59", "59012", "JO62QN"});
  commit();
  EXPECT_EQ(st.currentQso.call, "");
  EXPECT_EQ(st.currentQso.sent, "");
  EXPECT_EQ(st.currentQso.received, "");
  EXPECT_EQ(st.currentQso.locator, "");
  EXPECT_EQ(st.currentQso.pointsText, "");
  EXPECT_EQ(st.currentQso.points, 0);
  backend.setTime({2026, 6, 6, 14, 31, 0});
  for (int i = 0; i < 30; ++i) commit();
  EXPECT_EQ(logRecords(), "06.06.2026  14:30   DL1ABC           59001   59012   JO62QN       5\r\n");
  EXPECT_EQ(st.stationData.score, 5);
  EXPECT_EQ(st.stationData.entryCounter, 2);
}

// A field not typed for this contact stays blank in its columns, so the
// locator and the points stand where every reader takes them.
TEST_F(CommitTest, AFieldNotTypedKeepsItsColumnsBlank) {
  type({"DL1ABC", "59", "59012", "JO62QN"});
  commit();
  type({"OK1XYZ", "JN58TD"});
  commit();
  const std::string second = "06.06.2026  14:30   OK1XYZ                           JN58TD     502";
  EXPECT_EQ(st.logTable.entries[1], second);
  EXPECT_EQ(contest::recordPoints(second), 502);
  type({"SP1AB", "59"});
  commit();
  EXPECT_EQ(st.logTable.entries[2], "06.06.2026  14:30   SP1AB            59003   ");
}

TEST_F(CommitTest, ADuplicateIsMarkedAndScoresNothing) {
  type({"DL1ABC", "59", "59012", "JN58TD"});
  commit();
  type({"DL1ABC/P", "57", "57003", "JN58TD"});
  EXPECT_TRUE(st.currentQso.duplicate);
  commit();
  const std::string second = "06.06.2026  14:30   DL1ABC/P         57002   57003   JN58TD     502   *";
  EXPECT_EQ(second.size(), 71u);
  EXPECT_EQ(st.logTable.entries[1], second);
  EXPECT_EQ(st.stationData.score, 502);
  EXPECT_EQ(readFile(st.stationFileName),
            test_support::stationFile({.ownLocator = "JO62QM", .ownCall = "DL1XYZ", .group = "A"}, 2, 502));
  // The form shows the stored entry with its mark.
  EXPECT_EQ(con.rowText(3).substr(6, 71), second);
  // The next contact starts without the flag.
  EXPECT_FALSE(st.currentQso.duplicate);
}

TEST_F(CommitTest, ResumedLogGivesTheNextSerialNumber) {
  type({"DL1ABC", "59", "59012", "JN58TD"});
  commit();
  type({"OK1XYZ", "59", "59013", "JO62QN"});
  commit();
  LoggerState resumed;
  contest::allocateLogTable(resumed.logTable, 1'000'000);
  contest::resumeContestFiles(st.stationFileName, st.logFileName, resumed.stationData, resumed.logTable);
  EXPECT_EQ(resumed.stationData.entryCounter, 3);
  EXPECT_EQ(resumed.stationData.score, 507);
  EXPECT_EQ(resumed.logTable.entries[1], st.logTable.entries[1]);
}

TEST_F(CommitTest, EchoedOnThePrinterWhileItIsOnLine) {
  st.printerOn = true;
  units::openPrinter();
  type({"DL1ABC", "59", "59012", "JN58TD"});
  commit();
  units::closePrinter();
  units::awaitPrinter();
  EXPECT_EQ(readFile(printerPath), "06.06.2026  14:30   DL1ABC           59001   59012   JN58TD     502\r\n");
  EXPECT_TRUE(st.printerOn);
}

TEST_F(CommitTest, APrinterOffLineSwitchesTheEchoOff) {
  usePrinterStatus("0x10");  // off line
  st.printerOn = true;
  units::openPrinter();
  drawEntryForm(con, st);
  type({"DL1ABC", "59", "59012", "JN58TD"});
  commit();
  // The printer's thread finds it off line; the main loop's next look notes it.
  units::awaitPrinter();
  notePrinterStop(con, st);
  EXPECT_FALSE(st.printerOn);
  EXPECT_EQ(readFile(printerPath), "");
  EXPECT_EQ(con.rowText(23).substr(7, 26), std::string(26, ' '));  // the notice is gone
  EXPECT_EQ(logRecords().size(), 69u);                             // the contact is logged all the same
}

// A printer that fails (here its file cannot be opened) is switched off with
// its reason in the message row, which the printer's line keeps saying; the
// contact is on disk all the same, and the next commit goes on without the
// printer.
TEST_F(CommitTest, AFailingPrinterIsSwitchedOffWithANotice) {
  std::filesystem::create_directory(printerPath);
  st.printerOn = true;
  units::openPrinter();
  drawEntryForm(con, st);
  type({"DL1ABC", "59", "59012", "JN58TD"});
  commit();
  EXPECT_EQ(logRecords().size(), 69u);
  for (int i = 0; i < 1000 && st.printerOn; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    notePrinterStop(con, st);
  }
  EXPECT_FALSE(st.printerOn);
  const std::string notice = units::utf8ToCp437("Drucker abgeschaltet: ") + units::systemReason(EISDIR);
  EXPECT_EQ(con.rowText(23).substr(7, notice.size()), notice);
  EXPECT_EQ(con.cursorColumn(), kInputColumn);  // the cursor is back where it was
  type({"DL2ABC", "59", "59012", "JN58TD"});
  commit();
  EXPECT_EQ(logRecords().size(), 2 * 69u);
  // The printer's line keeps saying why printing is off, also after the
  // form was drawn anew for the next contact.
  EXPECT_EQ(con.rowText(23).substr(7, notice.size()), notice);
  drawEntryForm(con, st);
  EXPECT_EQ(con.rowText(23).substr(7, notice.size()), notice);
}

TEST_F(CommitTest, AFullTableRefusesTheCommit) {
  contest::allocateLogTable(st.logTable, 200);  // two entries
  type({"OK1XYZ", "59", "59011", "JN58TD"});
  commit();
  type({"SP1AB", "59", "59013", "JN58TD"});
  commit();
  type({"DL1ABC", "59", "59012", "JN58TD"});
  const std::string before = readFile(st.logFileName);
  const std::string station = readFile(st.stationFileName);
  long played = tones.playedMs();
  commit();
  EXPECT_EQ(readFile(st.logFileName), before);
  EXPECT_EQ(readFile(st.stationFileName), station);
  EXPECT_EQ(st.stationData.entryCounter, 3);
  EXPECT_EQ(st.currentQso.call, "DL1ABC           ");
  EXPECT_EQ(tones.playedMs() - played, 200);  // the sweep, not the beep
  EXPECT_NE(con.rowText(23).find("Log ist voll"), std::string::npos);
}

}  // namespace
}  // namespace logger
