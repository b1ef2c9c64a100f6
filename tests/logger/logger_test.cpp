// The logger from the title screen to the closing effect on the headless
// console: the title screen, the form as it first appears, and the main loop's
// handling of F1, F5 and Alt+F10 after typed text.
#include "logger/logger.h"

#include <optional>

#include "contest/log_reader.h"
#include "contest/log_record.h"
#include "logger/entry_form.h"
#include "logger_fixture.h"
#include "tests/support/english_messages.h"
#include "tests/support/golden.h"
#include "units/console/headless_backend.h"
#include "units/console/screen_unit.h"
#include "units/text/fatal_error.h"

namespace logger {
namespace {

using test_support::readFile;
using units::Key;

// Records the screen at every present, to look at what the operator saw.
class RecordingBackend : public units::HeadlessBackend {
 public:
  std::vector<units::Screen> screens;
  void present(const units::Screen& screen) override {
    HeadlessBackend::present(screen);
    screens.push_back(screen);
  }
};

class LoggerTest : public testing::LoggerFixture {
 protected:
  RecordingBackend rec;
  units::Console rcon{rec};

  // The title key, a new contest's answers, no printer, no UT.
  void startNewContest() {
    st.commandLineName = path("juni");
    rec.pushText(" jo62qm\rdl1abc\ra\rnn");
  }

  static std::string rowOf(const units::Screen& s, int row) {
    std::string text;
    for (int x = 1; x <= units::kColumns; ++x) text += static_cast<char>(s.at(x, row).ch);
    return text;
  }

  // The first recorded screen that shows `text` in `row`, or null.
  const units::Screen* firstShowing(int row, const std::string& text) const {
    for (const units::Screen& s : rec.screens) {
      if (rowOf(s, row).find(text) != std::string::npos) return &s;
    }
    return nullptr;
  }

  std::string logRecords() const {
    std::string log = readFile(path("juni.log"));
    return log.substr(log.find("\r\n") + 2);
  }
};

TEST_F(LoggerTest, TitleScreenWaitsForAKey) {
  startNewContest();
  rec.pushExtended(units::scan::kAltF10);
  runLogger(rcon, st);
  const units::Screen* title = firstShowing(23, "Bitte irgendeine Taste");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(rowOf(*title, 23).substr(21, 35), units::utf8ToCp437(" Bitte irgendeine Taste drücken... "));
  EXPECT_EQ(title->at(22, 23).attr, 0xF0);  // blinking black on light grey
  EXPECT_EQ(title->at(1, 4).attr, 0x1E);    // yellow on blue
  EXPECT_EQ(rowOf(*title, 21).substr(15, 29), "Version 3.3 - ZELV VHF/UHF - ");
  EXPECT_EQ(title->cursorShape, units::kCursorHidden);
}

// The title screen as the operator sees it in each language.
TEST_F(LoggerTest, TheTitleScreenInEachLanguage) {
  const struct {
    const char* golden;
    bool english;
  } languages[] = {{"title_screen.screen", false}, {"title_screen_en.screen", true}};
  for (const auto& language : languages) {
    SCOPED_TRACE(language.golden);
    std::optional<test_support::EnglishMessages> inEnglish;
    if (language.english) inEnglish.emplace();
    units::HeadlessBackend title;
    units::Console console{title};
    console.setTextColour(units::DosColour::Brown);
    console.setBackground(units::DosColour::Blue);
    title.pushText(" ");
    showTitleScreen(console);
    expectScreen(console, language.golden);
  }
}

// Whatever key the operator presses at the title screen, all of it is taken
// there: an extended key's second code must not become the first character
// of the own locator (HJO62Q would score every contact wrong).
TEST_F(LoggerTest, AnyTitleKeyIsTakenWholeAndTheDialogStartsEmpty) {
  const struct {
    const char* name;
    units::Key key;
  } cases[] = {
      {"Up", Key::extended(units::scan::kUp)},
      {"F1", Key::extended(units::scan::kF1)},
      {"Alt+O", Key::extended(24)},
      {"Alt+F10", Key::extended(units::scan::kAltF10)},
      {"an umlaut", Key::plain(0x84)},
      {"Enter", Key::plain('\r')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "titel" + std::to_string(&c - cases);
    st = LoggerState{};
    st.commandLineName = path(name);
    rec.pushKey(c.key);
    rec.pushText("jo62qm\rdl1abc\ra\rnn");
    rec.pushExtended(units::scan::kAltF10);
    runLogger(rcon, st);
    const std::string station = readFile(path(name + ".dat"));
    EXPECT_EQ(station.substr(0, station.find("\r\n")), "JO62QM");
  }
}

TEST_F(LoggerTest, EntryFormAsItFirstAppears) {
  startNewContest();
  rec.setTime({2026, 6, 6, 9, 5, 0});
  rec.setIdlePolls(3);
  EXPECT_THROW(runLogger(rcon, st), units::ScriptExhausted);
  expectScreen(rcon, "entry_form.screen");
}

TEST_F(LoggerTest, TheEntryFormInEnglish) {
  test_support::EnglishMessages inEnglish;
  startNewContest();
  rec.setTime({2026, 6, 6, 9, 5, 0});
  rec.setIdlePolls(3);
  EXPECT_THROW(runLogger(rcon, st), units::ScriptExhausted);
  expectScreen(rcon, "entry_form_en.screen");
}

TEST_F(LoggerTest, F1DiscardsTheTypedTextAndCommits) {
  startNewContest();
  rec.pushText("DL1ABC\r59\r59012\rJO62QN\rOK1");
  rec.pushExtended(units::scan::kF1);
  rec.pushExtended(units::scan::kAltF10);
  runLogger(rcon, st);
  EXPECT_EQ(logRecords(), "06.06.2026  14:30   DL1ABC           59001   59012   JO62QN       5\r\n");
  EXPECT_EQ(st.currentQso.call, "");  // "OK1" was not classified, the committed call is gone
}

TEST_F(LoggerTest, F5ClassifiesTheTypedText) {
  startNewContest();
  rec.pushText("DL1ABC");
  rec.pushExtended(units::scan::kF5);
  rec.pushExtended(units::scan::kAltF10);
  runLogger(rcon, st);
  EXPECT_EQ(st.currentQso.call, "DL1ABC           ");
}

TEST_F(LoggerTest, AltF10DiscardsTheTextAndEndsWithTheClosingEffect) {
  startNewContest();
  rec.pushText("DL1ABC");
  rec.pushExtended(units::scan::kAltF10);
  runLogger(rcon, st);
  EXPECT_EQ(st.currentQso.call, "");
  EXPECT_EQ(logRecords(), "");
  // The last frame of the closing effect is the small one in the middle.
  EXPECT_EQ(rcon.screen().at(40, 11).ch, ' ');
  EXPECT_EQ(rcon.rowText(25), std::string(80, ' '));
}

TEST_F(LoggerTest, CtrlBreakEndsWithoutTheClosingEffect) {
  startNewContest();
  rec.pushText("DL");
  rec.pushKey(Key::ctrlBreak());
  try {
    runLogger(rcon, st);
    FAIL() << "no ProgramExit";
  } catch (const units::ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_NE(rcon.rowText(21).find("DL^C"), std::string::npos);
}

// A signal or the terminal gone while contacts typed ahead wait: every
// contact whose F1 was typed before the end is logged, keys after the last
// F1 are not, and the end keeps its status.
TEST_F(LoggerTest, EveryContactWhoseF1WasTypedIsLoggedBeforeAnEnd) {
  struct Case {
    const char* what;
    const char* script;              // items, F for F1, | for the end
    std::vector<std::string> calls;  // the log's, in order
  };
  const Case cases[] = {
      {"during the first commit's signal", "DL1AAA\rF|DL2BBB\rFDL3CCC\rFDL4", {"DL1AAA", "DL2BBB", "DL3CCC"}},
      {"with the last F1 unread", "DL1AAA\rFDL2BBB\r|FDL3", {"DL1AAA", "DL2BBB"}},
      {"after the last F1", "DL1AAA\rFDL2BBB\rF|DL3CCC\r", {"DL1AAA", "DL2BBB"}},
      {"no F1 typed", "DL1AAA\r|DL2", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingBackend script;
    units::Console console{script};
    st = LoggerState{};
    st.commandLineName = path(std::string("juni") + std::to_string(&c - cases));
    script.pushText(" jo62qm\rdl1abc\ra\rnn");
    for (const char* k = c.script; *k != '\0'; ++k) {
      if (*k == 'F') {
        script.pushExtended(units::scan::kF1);
      } else if (*k == '|') {
        script.pushEnd(128 + 15);
      } else {
        script.pushText(std::string(1, *k));
      }
    }
    try {
      runLogger(console, st);
      ADD_FAILURE() << "no end";
    } catch (const units::ProgramExit& e) {
      EXPECT_EQ(e.status, 128 + 15);
    }
    std::vector<std::string> calls;
    for (const std::string& record : contest::readLogFile(st.logFileName).records)
      calls.push_back(record.substr(contest::kRecord.call.first - 1, 6));
    EXPECT_EQ(calls, c.calls);
    EXPECT_TRUE(
        readFile(st.stationFileName).starts_with("JO62QM\r\n" + std::to_string(calls.size()) + "\r\n"));
  }
}

TEST_F(LoggerTest, DateAndTimeReturnAfterACommitWithinTheMinute) {
  startNewContest();
  rec.setTime({2026, 6, 6, 14, 30, 0});
  rec.pushExtended(units::scan::kF1);
  rec.setIdlePolls(3);
  EXPECT_THROW(runLogger(rcon, st), units::ScriptExhausted);
  EXPECT_EQ(rcon.rowText(10).substr(26, 10), "06.06.2026");
  EXPECT_EQ(rcon.rowText(11).substr(26, 5), "14:30");
}

}  // namespace
}  // namespace logger
