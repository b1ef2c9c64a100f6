// The real logger from its start to the entry form: the title screen in each
// colour mode, the start-up dialog of a new and of a resumed contest and the
// files it creates, and the ways start-up fails.
#include <gtest/gtest.h>

#include <regex>

#include "tests/support/contest_writer.h"
#include "tests/support/logger_pty.h"
#include "tests/support/record.h"

namespace e2e {

using namespace test_support;  // the shared test support as this folder's own
namespace {

// An expected colour: a palette index, or RGB when index is -1.
struct Want {
  int index, red, green, blue;
};

testing::AssertionResult colourIs(const Colour& c, Want w) {
  bool ok = w.index >= 0 ? c.index == w.index : c.rgbIs(w.red, w.green, w.blue);
  if (ok) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "colour index " << c.index << " rgb " << int(c.red) << ","
                                     << int(c.green) << "," << int(c.blue);
}

struct TitleCase {
  const char* name;
  Env env;
  Want promptFg, promptBg, bannerFg, bannerBg;
  bool bannerBold;
};

// DOS colours: the prompt is black on light grey (attribute F0h), the banner
// yellow (14) on blue (1), as VGA shows them.
const TitleCase kTitleCases[] = {
    {"TrueColour",
     {{"COLORTERM", "truecolor"}},
     {-1, 0, 0, 0},
     {-1, 170, 170, 170},
     {-1, 255, 255, 85},
     {-1, 0, 0, 170},
     false},
    // The 256-colour entries nearest to VGA's (TERM=xterm-256color).
    {"Xterm256", {}, {16, 0, 0, 0}, {248, 0, 0, 0}, {227, 0, 0, 0}, {19, 0, 0, 0}, false},
    {"Xterm", {{"TERM", "xterm"}}, {0, 0, 0, 0}, {7, 0, 0, 0}, {11, 0, 0, 0}, {4, 0, 0, 0}, false},
    {"LinuxConsole", {{"TERM", "linux"}}, {0, 0, 0, 0}, {7, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}, true},
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class TitleScreenTest : public LoggerTest, public testing::WithParamInterface<TitleCase> {};

TEST_P(TitleScreenTest, ShowsBannerVersionAndBlinkingPrompt) {
  const TitleCase& tc = GetParam();
  start({"juni"}, tc.env);
  ASSERT_TRUE(pty->waitForTextAt(22, 23, kTitlePrompt));
  EXPECT_TRUE(pty->altScreen());
  EXPECT_FALSE(pty->cursorVisible());

  const std::string blank(80, ' ');
  for (int row : {1, 2, 3, 10, 11, 20, 22, 24, 25}) EXPECT_EQ(pty->rowText(row), blank) << "row " << row;
  for (int row = 4; row <= 19; ++row) {
    if (row == 10 || row == 11) continue;
    const std::string text = pty->rowCp437(row);  // block letters of full and lower half blocks
    EXPECT_NE(text.find_first_of("\xDB\xDC"), std::string::npos) << "banner row " << row << "\n"
                                                                 << pty->dump();
  }
  EXPECT_EQ(pty->textAt(1, 21, 44), std::string(15, ' ') + "Version 3.3 - ZELV VHF/UHF - ");

  for (int column = 22; column < 22 + 35; ++column) {
    CellInfo c = pty->cell(column, 23);
    EXPECT_TRUE(c.blink) << "column " << column;
    EXPECT_TRUE(colourIs(c.foreground, tc.promptFg)) << "column " << column;
    EXPECT_TRUE(colourIs(c.background, tc.promptBg)) << "column " << column;
  }
  for (int column : {21, 57}) {
    EXPECT_FALSE(pty->cell(column, 23).blink);
    EXPECT_TRUE(colourIs(pty->cell(column, 23).background, tc.bannerBg));
  }
  const int block = static_cast<int>(pty->rowCp437(5).find('\xDB')) + 1;
  CellInfo letter = pty->cell(block, 5);
  EXPECT_EQ(letter.text, "█");
  EXPECT_TRUE(colourIs(letter.foreground, tc.bannerFg));
  EXPECT_TRUE(colourIs(letter.background, tc.bannerBg));
  EXPECT_EQ(letter.bold, tc.bannerBold);
}

INSTANTIATE_TEST_SUITE_P(ColourModes, TitleScreenTest, testing::ValuesIn(kTitleCases), caseName<TitleCase>);

TEST_F(LoggerTest, NewContestAsksTheNameAndCreatesBothFiles) {
  start({});
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  ASSERT_TRUE(pty->waitForTextAt(2, 3, kNamePrompt));
  EXPECT_TRUE(pty->cursorVisible());
  pty->write("juni");
  pty->write(keys::kEnter);
  ASSERT_NO_FATAL_FAILURE(answerNewContest());
  ASSERT_TRUE(pty->waitForText(kPrinterQuestion));

  EXPECT_EQ(readFile(dir / "juni.dat"), kNewStationFile);
  const std::string log = readFile(dir / "juni.log");
  EXPECT_TRUE(log.starts_with("Tarvik V3.2")) << log;
  EXPECT_TRUE(log.ends_with("\r\n")) << log;
  EXPECT_EQ(log.find("\r\n"), log.size() - 2) << "one line only: " << log;

  // The capacity line stands between the answers and the printer question.
  const std::regex capacity("   Es sind ([0-9]+) Logeinträge möglich\\.\\.\\.");
  std::smatch m;
  std::string screen = pty->dump();
  ASSERT_TRUE(std::regex_search(screen, m, capacity)) << screen;
  const int n = std::stoi(m[1]);
  EXPECT_GE(n, 1);
  EXPECT_LE(n, 5000);

  pty->write("n");
  ASSERT_TRUE(pty->waitForText(kUtQuestion));
  pty->write("n");
  ASSERT_NO_FATAL_FAILURE(waitForForm());
  EXPECT_EQ(pty->textAt(8, 22, 21), "Laufende Nummer : 001");
}

TEST_F(LoggerTest, ContestNameOnTheCommandLineSkipsTheNamePrompt) {
  start({"juni"});
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  ASSERT_TRUE(pty->waitForTextAt(2, 3, kLocatorPrompt));
  EXPECT_FALSE(pty->screenContains("Name der Logdatei"));
}

TEST_F(LoggerTest, NameThatStartsWithADashFollowsTwoDashes) {
  start({"--", "-juni"});
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  ASSERT_NO_FATAL_FAILURE(answerNewContest());
  ASSERT_TRUE(pty->waitForText(kPrinterQuestion));
  EXPECT_EQ(readFile(dir / "-juni.dat"), kNewStationFile);
  EXPECT_TRUE(readFile(dir / "-juni.log").starts_with("Tarvik V3.2")) << "the log of the dashed name";
}

// A record of the log with every field filled, 67 characters.
std::string record(std::string call, std::string sent, std::string received, std::string locator,
                   std::string points) {
  return test_support::record({.date = "21.12.2026",
                               .time = "18:05",
                               .call = std::move(call),
                               .sent = std::move(sent),
                               .received = std::move(received),
                               .locator = std::move(locator),
                               .points = std::move(points)});
}

TEST_F(LoggerTest, ResumeShowsTheSummaryAndGoesOnWithTheNextSerial) {
  const std::string station =
      test_support::stationFile({.ownLocator = "JO62QM", .ownCall = "DL1ABC", .group = "B"}, 2, 1431);
  const std::string log = contest::kTitleLine + "\r\n" + record("DK0AB", "59001", "59003", "JN58TD", "502") +
                          "\r\n" + record("G4XYZ", "59002", "57011", "IO91WM", "929") + "\r\n";
  ASSERT_EQ(record("DK0AB", "59001", "59003", "JN58TD", "502").size(), 67u);
  writeFile(dir / "juni.dat", station);
  writeFile(dir / "juni.log", log);

  start({"juni"});
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  ASSERT_TRUE(pty->waitForText("   Bisherige Punktzahl: 1431"));
  EXPECT_TRUE(pty->screenContains("    " + contest::kTitleLine));
  EXPECT_TRUE(pty->screenContains("   Eigenes Rufzeichen : DL1ABC"));
  EXPECT_TRUE(pty->screenContains("   Eigener Locator    : JO62QM     Wertungsgruppe     : B"));
  EXPECT_FALSE(pty->screenContains("Locator eingeben"));

  ASSERT_NO_FATAL_FAILURE(answerSettings());
  ASSERT_NO_FATAL_FAILURE(waitForForm());
  EXPECT_EQ(pty->textAt(8, 22, 21), "Laufende Nummer : 003");
  EXPECT_EQ(pty->textAt(41, 22, 20), "Punkte bisher : 1431");

  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(), 0);
  EXPECT_EQ(readFile(dir / "juni.dat"), station);  // a resume alone changes nothing
  EXPECT_EQ(readFile(dir / "juni.log"), log);
}

TEST(LoggerWithoutTerminal, SaysSoOnOneLineAndEndsWithStatusOne) {
  ScratchDir dir{"e2e"};
  PipedResult r = runPiped(loggerOptions(dir, {"juni"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");  // no escape sequence ever reaches a pipe
  EXPECT_TRUE(r.err.ends_with("\n")) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_NE(r.err.find("Terminal"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "juni.dat"));
}

// A terminal that says it cannot place the cursor is no terminal for the
// logger: one German line, status 1, and not one escape sequence.
TEST(LoggerOnADumbTerminal, SaysSoOnOneLineAndEndsWithStatusOne) {
  for (const char* term : {"dumb", ""}) {
    ScratchDir dir;
    SpawnOptions options = loggerOptions(dir, {"juni"});
    options.term = term;  // empty: TERM unset
    VtermPty pty(options);
    EXPECT_EQ(pty.waitExit(), 1) << term;
    const std::string& out = pty.output();
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << testing::PrintToString(out);
    EXPECT_TRUE(out.ends_with("\r\n")) << testing::PrintToString(out);
    EXPECT_EQ(out.find('\n'), out.size() - 1) << testing::PrintToString(out);
    EXPECT_NE(out.find("Terminal"), std::string::npos) << out;
    EXPECT_NE(out.find("TERM"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(dir / "juni.dat"));
  }
}

// The folder is proved writable when the contest opens, before any question.
TEST_F(LoggerTest, ContestInAMissingFolderEndsWithStatusOneNamingTheFile) {
  start({"fehlt/juni"});
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  EXPECT_EQ(pty->waitExit(), 1);
  expectTerminalRestored();
  // Written on standard error, which is the terminal, after it was restored.
  EXPECT_TRUE(pty->screenContains("Datei »fehlt/juni.dat« konnte nicht geschrieben werden")) << pty->dump();
  EXPECT_FALSE(std::filesystem::exists(dir / "fehlt"));
}

}  // namespace
}  // namespace e2e
