// The start-up dialog on the headless console: a new contest, a resume, the
// answers' folding and the questions for printer and universal time.
#include "logger/startup_dialog.h"

#include <cstdlib>
#include <ctime>

#include "contest/contest_files.h"
#include "contest/log_record.h"
#include "logger/clock.h"
#include "logger_fixture.h"
#include "tests/support/contest_writer.h"
#include "tests/support/english_messages.h"
#include "tests/support/golden.h"
#include "tests/support/record.h"
#include "units/console/screen_unit.h"
#include "units/text/cp437.h"

namespace logger {
namespace {

using test_support::readFile;
using test_support::writeFile;

class StartupDialogTest : public testing::LoggerFixture {
 protected:
  void SetUp() override {
    // Comes first, as it puts the printer on a file and clears the settings that the machine may
    // have.
    LoggerFixture::SetUp();
    con.setTextColour(units::DosColour::Brown);
    // The dialog starts on this screen in this colour, and the golden screens below rest on both.
    units::explodeScreen(con, "1");
  }

  // The order is that of the questions, and each answer ends with Enter. The questions for printer
  // and universal time come afterwards and take a single key without Enter, so tests push those
  // separately.
  void answerNewContest(const char* locator, const char* call, const char* group) {
    backend.pushText(std::string(locator) + "\r" + call + "\r" + group + "\r");
  }

  // A contest NAME of 12 contacts and 60 points to resume.
  void writeContestToResume(const std::string& name) {
    std::string records;
    for (int i = 1; i <= 12; ++i) {
      records += "06.06.2026  14:3" + std::to_string(i % 10) + "   DL" + std::to_string(i) +
                 "ABC             59" + contest::serialText(i) + "   59001   JO62QN       5\r\n";
    }
    writeFile(path(name + ".dat"),
              test_support::stationFile({.ownLocator = "JO62QM", .ownCall = "DL1XYZ", .group = "A"}, 12, 60));
    writeFile(path(name + ".log"), contest::kTitleLine + "\r\n" + records);
  }
};

TEST_F(StartupDialogTest, NewContestFromTheOperatorsAnswers) {
  st.commandLineName = path("juni");
  answerNewContest("jo62qm", "dl1abc/p", "a1b");
  // The first n declines the printer, the second the conversion to universal time.
  backend.pushText("nn");
  runStartupDialog(con, st);
  // Locator and callsign in capitals, the group as typed.
  EXPECT_EQ(st.stationData.ownLocator, "JO62QM");
  EXPECT_EQ(st.stationData.ownCall, "DL1ABC/P");
  EXPECT_EQ(st.stationData.group, "a1b");
  // The counter is the number of the next contact, not the count of those logged: it is 1 here,
  // while the station file checked below says 0.
  EXPECT_EQ(st.stationData.entryCounter, 1);
  EXPECT_FALSE(st.printerOn);
  EXPECT_FALSE(st.convertToUtc);
  EXPECT_EQ(readFile(path("juni.dat")),
            test_support::stationFile({.ownLocator = "JO62QM", .ownCall = "DL1ABC/P", .group = "a1b"}, 0));
  EXPECT_EQ(readFile(path("juni.log")), contest::kTitleLine + "\r\n");
  EXPECT_EQ(con.cursorShape(), units::kCursorHidden);
  expectScreen(con, "dialog_new_contest.screen");
}

// The locator keeps 6 characters, the callsign and the group 8 each: the 11 characters of
// dl1abcdefgh end after the E, and gruppe123 loses its 3.
TEST_F(StartupDialogTest, AnswersAreCutToTheirLengths) {
  st.commandLineName = path("cut");
  answerNewContest("jo62qmxx", "dl1abcdefgh", "gruppe123");
  backend.pushText("nn");
  runStartupDialog(con, st);
  EXPECT_EQ(st.stationData.ownLocator, "JO62QM");
  EXPECT_EQ(st.stationData.ownCall, "DL1ABCDE");
  EXPECT_EQ(st.stationData.group, "gruppe12");
}

// The warning does not stop the dialog or ask again: the four characters are kept as the own
// locator, and the contest starts with them.
TEST_F(StartupDialogTest, AnIllFormedLocatorIsWarnedAbout) {
  st.commandLineName = path("warn");
  answerNewContest("jo62", "dl1abc", "a");
  backend.pushText("nn");
  runStartupDialog(con, st);
  bool warned = false;
  for (int row = 1; row <= 25; ++row)
    warned = warned || con.rowText(row).find("Achtung") != std::string::npos;
  EXPECT_TRUE(warned);
  EXPECT_EQ(st.stationData.ownLocator, "JO62");
}

TEST_F(StartupDialogTest, TheNameIsAskedWhenNoneWasGiven) {
  // The name is typed without a folder, so the files land in the current one; that has to be the
  // temp folder before the dialog runs.
  std::filesystem::current_path(dir);
  // Without a name on the command line this question comes before the three about the station.
  backend.pushText("Juni\r");
  answerNewContest("jo62qm", "dl1abc", "a");
  backend.pushText("nn");
  runStartupDialog(con, st);
  // Used as typed: not folded to capitals.
  EXPECT_EQ(st.contestName, "Juni");
  EXPECT_TRUE(std::filesystem::exists(dir / "Juni.dat"));
  EXPECT_TRUE(std::filesystem::exists(dir / "Juni.log"));
  EXPECT_NE(con.rowText(3).find("   Name der Logdatei ---> Juni"), std::string::npos);
}

TEST_F(StartupDialogTest, ResumeShowsTheSummaryAndLoadsTheRecords) {
  writeContestToResume("mai");
  st.commandLineName = path("mai");
  backend.pushText("nn");
  runStartupDialog(con, st);
  EXPECT_EQ(st.stationData.entryCounter, 13);
  EXPECT_EQ(st.stationData.score, 60);
  EXPECT_EQ(st.logTable.entries[11].substr(20, 6), "DL12AB");
  expectScreen(con, "dialog_resume.screen");
}

// Where the station file does not match its log, the log is the truth and the
// summary says in one line what was corrected; an ill-formed own locator is
// warned about as for a new contest.
TEST_F(StartupDialogTest, AResumeSaysWhatItCorrected) {
  struct Case {
    const char* name;
    // Own locator, count and score; the loop below appends the remaining lines, which are the same
    // for all cases.
    std::string stationLines;  // lines 1 to 3
    int entryCounter;
    int score;
    const char* line;         // shown in the summary
    // Left empty where the dialog must not ask.
    const char* answer = "";  // to the question before the count is lowered
  };
  // The log holds 12 contacts of 5 points, so each case has to end at counter 13 and score 60.
  // With a count of 25 the message names 13 twice: 25 - 12 contacts are missing, and 12 + 1 is the
  // next number. A count of 13 is only one too high and is lowered without a question. A count of
  // 11 is one too low, and the twelfth contact brings the score from 55 to 60.
  const Case cases[] = {
      {"a count with a trailing blank", "JO62QM\r\n12 \r\n60", 13, 60,
       "   Anzahl oder Punkte der Stationsdatei unlesbar: aus der Logdatei berechnet."},
      {"a score that is no number", "JO62QM\r\n12\r\nsechzig", 13, 60,
       "   Anzahl oder Punkte der Stationsdatei unlesbar: aus der Logdatei berechnet."},
      {"a count higher than the log, lowered on j", "JO62QM\r\n25\r\n60", 13, 60,
       "   Achtung: 13 Kontakte fehlen in der Logdatei, weiter mit Nr. 13.", "j"},
      {"a count one higher than the log, lowered unasked", "JO62QM\r\n13\r\n65", 13, 60,
       "   Achtung: 1 Kontakt fehlt in der Logdatei, weiter mit Nr. 13."},
      {"a commit cut short", "JO62QM\r\n11\r\n55", 13, 60, "   1 Kontakt aus der Logdatei übernommen."},
      {"an ill-formed own locator", "JO6\r\n12\r\n60", 13, 60,
       "   Achtung: kein gültiger Locator, die Entfernungen stimmen nicht!"},
  };
  std::string log = contest::kTitleLine + "\r\n";
  for (int i = 1; i <= 12; ++i) {
    log += test_support::record({.call = "DL" + std::to_string(i) + "ABC", .points = "5"});
    log += "\r\n";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are written anew for each case, since the dialog may have corrected them in the
    // round before.
    writeFile(path("mai.dat"), c.stationLines + "\r\n \r\n \r\nDL1XYZ\r\nA\r\n");
    writeFile(path("mai.log"), log);
    LoggerState fresh;
    fresh.commandLineName = path("mai");
    backend.pushText(std::string(c.answer) + "nn");
    runStartupDialog(con, fresh);
    // Checks the number of questions as well: if an expected one is not asked, its answer stays in
    // the queue.
    EXPECT_EQ(backend.keysLeft(), 0u);
    EXPECT_EQ(fresh.stationData.entryCounter, c.entryCounter);
    EXPECT_EQ(fresh.stationData.score, c.score);
    bool shown = false;
    // Index 1 is the second screen column, so the line must start exactly there and not merely
    // occur somewhere in the row.
    for (int row = 1; row <= 25; ++row)
      shown = shown || con.rowText(row).find(units::utf8ToCp437(c.line)) == 1;
    EXPECT_TRUE(shown) << c.line;
    // The next round writes and opens the same two files, so this round's locks are given up
    // first.
    fresh.locks.release();
  }
}

// A log with fewer contacts than counted (an editor's save with other line
// ends, a title line lost): both numbers are named and any answer but "j"
// ends the start with both files as they were.
TEST_F(StartupDialogTest, ACountTheLogDoesNotReachStopsTheStartUnlessLowered) {
  const std::string log =
      contest::kTitleLine + "\r\n" + test_support::record({.call = "DL1ABC", .points = "5"}) + "\r\n";
  // Counts 4 contacts against one in the log. A gap of 3 needs the question; a gap of one would be
  // lowered unasked.
  const std::string station = "JO62QM\r\n4\r\n20\r\n \r\n \r\nDL1XYZ\r\nA\r\n";
  // A plain refusal, Enter, and an extended key: Enter is no consent here, although it is at the
  // universal time question.
  const std::vector<units::Key> answers[] = {
      {units::Key::plain('n')}, {units::Key::plain('\r')}, {units::Key::extended(units::scan::kF1)}};
  for (const auto& keys : answers) {
    writeFile(path("mai.dat"), station);
    writeFile(path("mai.log"), log);
    LoggerState fresh;
    fresh.commandLineName = path("mai");
    backend.pushKeys(keys);
    try {
      runStartupDialog(con, fresh);
      // Unlike FAIL, this does not leave the test, so the remaining answers are still tried.
      ADD_FAILURE() << "the start went on";
    } catch (const units::FatalError& e) {
      // The message is in code page 437, so the expected text is converted around the path, which
      // goes in as it is.
      EXPECT_EQ(std::string(e.what()), units::utf8ToCp437("Start beendet: die Stationsdatei »") +
                                           path("mai.dat") +
                                           units::utf8ToCp437("« zählt 4 Kontakte, die Logdatei enthält 1; "
                                                              "beide Dateien sind unverändert."));
    }
    EXPECT_EQ(readFile(path("mai.dat")), station);
    EXPECT_EQ(readFile(path("mai.log")), log);
    // The question stays on the screen after the exception, where the operator can still read both
    // numbers.
    bool asked = false;
    for (int row = 1; row <= 25; ++row)
      asked = asked || con.rowText(row).find(units::utf8ToCp437(
                           "   Die Stationsdatei zählt 4 Kontakte, die Logdatei enthält nur 1.")) == 1;
    EXPECT_TRUE(asked);
  }
}

// An extended key (F1 here) at a one-key question answers it as any key but
// "j" would; its scan code is no answer to the next question and no key of
// the form.
TEST_F(StartupDialogTest, AnExtendedKeyAtAQuestionLeavesNothingBehind) {
  // The two cases put the extended key at the first and at the second question. In the first, the
  // j behind it must reach the universal time question; a scan code left over would answer that
  // one instead.
  const struct {
    const char* name;
    std::vector<units::Key> keys;  // printer and UT answers
    bool convert;
  } cases[] = {
      {"F1 at the printer question", {units::Key::extended(units::scan::kF1), units::Key::plain('j')}, true},
      {"F1 at the UT question", {units::Key::plain('n'), units::Key::extended(units::scan::kF1)}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    st = LoggerState{};
    st.commandLineName = path("taste");
    // With the files of the round before still there, the dialog would resume that contest and not
    // ask for locator, callsign and group.
    std::filesystem::remove(path("taste.dat"));
    std::filesystem::remove(path("taste.log"));
    answerNewContest("jo62qm", "dl1abc", "a");
    backend.pushKeys(c.keys);
    // Only a yes to universal time leads to the question for the difference, where Enter takes the
    // offered number.
    if (c.convert) backend.pushText("\r");
    runStartupDialog(con, st);
    EXPECT_FALSE(st.printerOn);
    EXPECT_EQ(st.convertToUtc, c.convert);
    EXPECT_EQ(backend.keysLeft(), 0u);
    backend.pushText("x");
    EXPECT_EQ(con.readKey(), 'x');  // the form's first key is the operator's
  }
}

TEST_F(StartupDialogTest, PrinterQuestion) {
  const struct {
    const char* key;
    const char* status;
    bool on;
  } cases[] = {{"j", nullptr, true},
               {"J", nullptr, true},
               {"j", "0x30", false},
               {"n", nullptr, false},
               {"\r", nullptr, false}};
  for (const auto& c : cases) {
    usePrinterStatus(c.status);
    st = LoggerState{};
    st.commandLineName = path("druck");
    std::filesystem::remove(path("druck.dat"));
    std::filesystem::remove(path("druck.log"));
    answerNewContest("jo62qm", "dl1abc", "a");
    backend.pushText(std::string(c.key) + "n");
    runStartupDialog(con, st);
    // Answered "j", the printer is asked on its thread and the dialog goes on.
    EXPECT_EQ(st.printerSearching, *c.key == 'j' || *c.key == 'J') << c.key;
    EXPECT_FALSE(st.printerOn);
    testing::awaitPrinterAnswer(con, st);
    EXPECT_EQ(st.printerOn, c.on) << c.key << (c.status ? c.status : "");
    if (st.printerOn) units::closePrinter();
  }
}

// Joins the rows with line ends, so a search needs no row number but cannot match across two rows.
// It also serves as the failure message.
std::string screenText(const units::Console& con) {
  std::string text;
  for (int row = 1; row <= units::kRows; ++row) text += con.rowText(row) + "\n";
  return text;
}

// Sets the time zone for one test and puts the one before back.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    const char* before = std::getenv("TZ");
    // Copied at once, because the setenv below may invalidate the pointer from getenv.
    if (before != nullptr) before_ = before;
    // Tells a TZ that was not set from one set to an empty text, which before_ alone could not.
    hadOne_ = before != nullptr;
    setenv("TZ", zone, 1);
    // Makes the C library take over the changed variable; the destructor does the same after
    // putting the old one back.
    tzset();
  }
  ~TimeZone() {
    if (hadOne_) {
      setenv("TZ", before_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // A copy would put the old zone back a second time, possibly in the middle of another test.
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::string before_;
  bool hadOne_ = false;
};

TEST_F(StartupDialogTest, UniversalTimeQuestionAndDifference) {
  TimeZone zone("Europe/Berlin");
  // Berlin has summer time on this date, so the offered difference is 2; the expected values for
  // Enter and for x depend on it.
  backend.setTime({2026, 7, 4, 14, 0, 0});
  // The first key answers the question, where j, J and Enter mean yes, and the rest is the typed
  // difference. An x alone falls back to the offered 2, but 3x and blanks alone give 0. A leading
  // blank is accepted, as in " 5", and $ starts a hexadecimal number, so $A is 10.
  const struct {
    const char* keys;
    bool convert;
    int hours;
  } cases[] = {{"j\r", true, 2},   {"J3\r", true, 3},   {"\rx\r", true, 2},  {"j3x\r", true, 0},
               {"j  \r", true, 0}, {"j-1\r", true, -1}, {"j$A\r", true, 10}, {"n", false, 0},
               {"x", false, 0},    {"j 5\r", true, 5}};
  for (const auto& c : cases) {
    st = LoggerState{};
    st.commandLineName = path("ut");
    std::filesystem::remove(path("ut.dat"));
    std::filesystem::remove(path("ut.log"));
    answerNewContest("jo62qm", "dl1abc", "a");
    backend.pushText(std::string("n") + c.keys);
    runStartupDialog(con, st);
    EXPECT_EQ(st.convertToUtc, c.convert) << c.keys;
    // Without conversion no difference is asked for, so there is none to compare.
    if (c.convert) {
      EXPECT_EQ(st.utcOffsetHours, c.hours) << c.keys;
    }
    EXPECT_EQ(backend.keysLeft(), 0u) << c.keys;
  }
}

// There is a log but no station file. The operator is asked for the station as in a new contest,
// while count and score come from the records: two contacts make the counter 3, and 5 + 502 points
// make 507.
TEST_F(StartupDialogTest, ALoneLogIsAdoptedNotOverwritten) {
  const std::string log = contest::kTitleLine + "\r\n" +
                          "06.06.2026  14:30   DL1ABC           59001   59001   JO62QN       5\r\n" +
                          "06.06.2026  14:31   OK1XYZ           59002   59002   JN58TD     502\r\n";
  writeFile(path("los.log"), log);
  st.commandLineName = path("los");
  answerNewContest("jo62qm", "dl1abc", "a");
  backend.pushText("nn");
  runStartupDialog(con, st);
  // Compares the whole file, so neither a new title line nor any rewriting of the records would
  // pass.
  EXPECT_EQ(readFile(path("los.log")), log);
  EXPECT_EQ(st.stationData.entryCounter, 3);
  EXPECT_EQ(st.stationData.score, 507);
  EXPECT_EQ(readFile(path("los.dat")),
            test_support::stationFile({.ownLocator = "JO62QM", .ownCall = "DL1ABC", .group = "a"}, 2, 507));
}

TEST_F(StartupDialogTest, ANameThatWouldLoseCharactersIsRefused) {
  st.commandLineArgument = path("j\xFCni");
  // Replaces the question to the real terminal, so the result does not depend on where the tests
  // run.
  st.terminalIsUtf8 = [] { return true; };
  EXPECT_THROW(runStartupDialog(con, st), units::FatalError);
  // The refusal comes before anything is created. The printer's file would be in this folder too,
  // so it has not been opened either.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  st = LoggerState{};
  st.commandLineArgument = path("j\xFCni");
  st.terminalIsUtf8 = [] { return false; };
  answerNewContest("jo62qm", "dl1abc", "a");
  backend.pushText("nn");
  runStartupDialog(con, st);
  EXPECT_EQ(st.contestName, path("j\x81ni"));
  // In memory the name keeps its code page 437 byte 81; on disk the file name is UTF-8, with C3 BC
  // for the same letter.
  EXPECT_TRUE(std::filesystem::exists(dir / "j\xC3\xBCni.log"));
}

TEST(UtcOffsetTest, TypedDifferences) {
  // The offered difference is 2 for all of these, so a result of 0 shows text that was taken as a
  // bad number, and a result of 2 text that was passed over. $10 is hexadecimal and gives 16.
  const std::pair<const char*, int> cases[] = {{"", 2},    {"3", 3},   {"x", 2},  {"3x", 0},
                                               {"   ", 0}, {"-4", -4}, {"+1", 1}, {"$10", 16}};
  for (const auto& [typed, hours] : cases) EXPECT_EQ(utcOffsetFromText(typed, 2), hours) << typed;
  // The offer comes back unchanged even when it is negative.
  EXPECT_EQ(utcOffsetFromText("", -3), -3);
  EXPECT_EQ(utcOffsetFromText("x", 0), 0);
}

// Enter takes the difference the time zone has on the console's date, and the
// question offers that number with its colon in the same column.
TEST_F(StartupDialogTest, EnterTakesTheSystemsOwnDifference) {
  // Berlin appears in winter and in summer, to show that the date counts and not just the zone.
  // Zones with half hours lose them towards zero: 5:30 becomes 5, and -3:30 becomes -3, not -4.
  // The blanks before the colon shrink as the number grows, which keeps the colon in its column.
  const struct {
    const char* zone;
    units::LocalTime at;
    int hours;
    const char* prompt;
  } cases[] = {
      {"Europe/Berlin", {2027, 1, 15, 12, 0, 0}, 1, "   Zeitdifferenz zur UT ( Enter = 1 h )       : "},
      {"Europe/Berlin", {2026, 7, 15, 12, 0, 0}, 2, "   Zeitdifferenz zur UT ( Enter = 2 h )       : "},
      {"UTC", {2026, 7, 15, 12, 0, 0}, 0, "   Zeitdifferenz zur UT ( Enter = 0 h )       : "},
      {"Asia/Kolkata", {2026, 7, 15, 12, 0, 0}, 5, "   Zeitdifferenz zur UT ( Enter = 5 h )       : "},
      {"America/St_Johns", {2027, 1, 15, 12, 0, 0}, -3, "   Zeitdifferenz zur UT ( Enter = -3 h )      : "},
      {"Pacific/Kiritimati", {2027, 1, 15, 12, 0, 0}, 14, "   Zeitdifferenz zur UT ( Enter = 14 h )      : "},
  };
  for (const auto& c : cases) {
    // Lives for one round, so the zone from before the test is back before the next one is set.
    TimeZone zone(c.zone);
    // The dialog takes its date from the console, so this has to be the same moment that is passed
    // to systemUtcOffsetHours below.
    backend.setTime(c.at);
    EXPECT_EQ(systemUtcOffsetHours(c.at), c.hours) << c.zone;
    st = LoggerState{};
    st.commandLineName = path("zone");
    std::filesystem::remove(path("zone.dat"));
    std::filesystem::remove(path("zone.log"));
    answerNewContest("jo62qm", "dl1abc", "a");
    backend.pushText("nj\r");
    runStartupDialog(con, st);
    EXPECT_TRUE(st.convertToUtc);
    EXPECT_EQ(st.utcOffsetHours, c.hours) << c.zone;
    EXPECT_NE(screenText(con).find(c.prompt), std::string::npos) << c.zone << "\n" << screenText(con);
  }
}

// What is typed still holds, whatever the zone offers.
TEST_F(StartupDialogTest, ATypedDifferenceHoldsInEveryZone) {
  // UTC offers 0, so the 2 expected below can only come from the typed digit.
  TimeZone zone("UTC");
  st.commandLineName = path("typed");
  answerNewContest("jo62qm", "dl1abc", "a");
  backend.pushText("nj2\r");
  runStartupDialog(con, st);
  EXPECT_EQ(st.utcOffsetHours, 2);
}

// The dialog in English: its questions and the summary where the German has
// them, the contest files as in German (the log's title line is data); "y"
// answers yes.
TEST_F(StartupDialogTest, TheDialogInEnglish) {
  test_support::EnglishMessages inEnglish;
  TimeZone zone("Europe/Berlin");
  backend.setTime({2026, 7, 4, 14, 0, 0});
  st.commandLineName = path("june");
  answerNewContest("jo62qm", "dl1abc/p", "a1b");
  backend.pushText("ny");
  backend.pushText("\r");
  runStartupDialog(con, st);
  EXPECT_TRUE(st.convertToUtc);
  EXPECT_EQ(st.utcOffsetHours, 2);
  EXPECT_EQ(readFile(path("june.log")), contest::kTitleLine + "\r\n");
  expectScreen(con, "dialog_new_contest_en.screen");
}

// In English the questions are answered yes by "y"; "j" is no answer there.
TEST_F(StartupDialogTest, EnglishAnswersYesWithY) {
  test_support::EnglishMessages inEnglish;
  TimeZone zone("UTC");
  const struct {
    const char* keys;  // to the printer and the UT question
    bool convert;
  } cases[] = {{"ny\r", true}, {"nY\r", true}, {"n\r\r", true}, {"nj", false}, {"nn", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    st = LoggerState{};
    st.commandLineName = path("yes");
    std::filesystem::remove(path("yes.dat"));
    std::filesystem::remove(path("yes.log"));
    answerNewContest("jo62qm", "dl1abc", "a");
    backend.pushText(c.keys);
    runStartupDialog(con, st);
    EXPECT_EQ(st.convertToUtc, c.convert);
    EXPECT_EQ(backend.keysLeft(), 0u);
  }
}

TEST_F(StartupDialogTest, TheResumeInEnglish) {
  test_support::EnglishMessages inEnglish;
  writeContestToResume("may");
  st.commandLineName = path("may");
  backend.pushText("nn");
  runStartupDialog(con, st);
  EXPECT_EQ(st.stationData.entryCounter, 13);
  expectScreen(con, "dialog_resume_en.screen");
}

}  // namespace
}  // namespace logger
