// The real logger in terminals that differ from a UTF-8 xterm: an 8-bit
// terminal, a terminal whose cursor style is its own or unknown, xterm's Alt
// key, a larger terminal, a stop and `fg`, and what is left for the shell when
// the logger has ended.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>

#include "tests/support/logger_pty.h"
#include "units/console/terminal_caps.h"

namespace e2e {

using namespace test_support;  // the shared test support as this folder's own
namespace {

// The cursor style the terminal had before is the one it has after: a steady
// underline stays a steady underline, not the blinking block of a reset.
TEST_F(LoggerTest, TheCursorStyleIsRestoredAsTheTerminalReportedIt) {
  SpawnOptions options = loggerOptions(dir, {"juni"});
  options.setup = "\x1b[4 q";
  pty = std::make_unique<VtermPty>(options);
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  ASSERT_NO_FATAL_FAILURE(answerNewContest());
  ASSERT_NO_FATAL_FAILURE(answerSettings());
  ASSERT_NO_FATAL_FAILURE(waitForForm());
  pty->write("d");  // the block cursor of the input line
  ASSERT_TRUE(pty->waitForTextAt(18, 21, "D"));
  EXPECT_EQ(pty->cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(), 0);
  EXPECT_EQ(pty->cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_FALSE(pty->cursorBlink());
  // libvterm keeps the style with the saved cursor, xterm does not: the way
  // out names the style itself, and resets none.
  const std::string& out = pty->output();
  const std::string leave = out.substr(std::min(out.rfind("\x1b[?7h"), out.size()));
  EXPECT_NE(leave.find("\x1b[4 q"), std::string::npos) << testing::PrintToString(leave);
  EXPECT_EQ(leave.find("\x1b[0 q"), std::string::npos) << testing::PrintToString(leave);
}

// Where the terminal does not say its cursor style (urxvt), none is set, not
// even the block of the input line: a shape of the user's own (urxvt -uc)
// could not be put back, and the way out says nothing about the shape either.
TEST_F(LoggerTest, AnUnreportedCursorStyleIsLeftAlone) {
  SpawnOptions options = loggerOptions(dir, {"juni"});
  options.answersStatusRequests = false;
  options.setup = "\x1b[4 q";
  pty = std::make_unique<VtermPty>(options);
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  ASSERT_NO_FATAL_FAILURE(answerNewContest());
  ASSERT_NO_FATAL_FAILURE(answerSettings());
  ASSERT_NO_FATAL_FAILURE(waitForForm());
  pty->write("d");
  ASSERT_TRUE(pty->waitForTextAt(18, 21, "D"));
  EXPECT_TRUE(pty->cursorVisible());
  EXPECT_EQ(pty->cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(), 0);
  EXPECT_EQ(pty->cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  std::string out = pty->output();
  const std::string query(units::kCursorStyleQuery);
  out.erase(out.find(query), query.size());
  EXPECT_EQ(out.find(" q"), std::string::npos) << testing::PrintToString(out);
}

// The cursor takes a colour that shows on the black screen (the terminal's
// own, black on a white urxvt, would not) and gets the terminal's own back at
// the end; without colours the terminal's own cursor fits its own colours.
TEST_F(LoggerTest, TheCursorColourIsSetAndGivenBack) {
  for (bool colours : {true, false}) {
    SCOPED_TRACE(colours ? "colours" : "NO_COLOR");
    ScratchDir folder("e2e");
    pty =
        std::make_unique<VtermPty>(loggerOptions(folder, {"juni"}, colours ? Env{} : Env{{"NO_COLOR", "1"}}));
    ASSERT_TRUE(pty->waitForTextAt(22, 23, kTitlePrompt));
    pty->write(keys::kCtrlC);
    EXPECT_EQ(pty->waitExit(), 0);
    const std::string& out = pty->output();
    const std::size_t set = out.find("\x1b]12;#aaaaaa\x1b\\"), back = out.rfind("\x1b]112\x1b\\");
    if (colours) {
      ASSERT_NE(set, std::string::npos) << testing::PrintToString(out);
      EXPECT_LT(set, out.find(std::string(kTitlePrompt)));
      // Asked first, so that a terminal without OSC 112 gets its own back.
      EXPECT_LT(out.find(std::string(units::kCursorColourQuery)), set);
      ASSERT_NE(back, std::string::npos);
      EXPECT_GT(back, out.rfind("\x1b[?7h"));
    } else {
      EXPECT_EQ(out.find("\x1b]12"), std::string::npos);
      EXPECT_EQ(out.find("\x1b]112"), std::string::npos);
    }
  }
}

// Stock xterm sends Alt+A as á: the logger asks it for Esc and the key while
// it runs (the modes saved first, given back at the end), and an Alt key then
// ends the item as every extended key does, the letter typed nowhere.
TEST_F(LoggerTest, AnAltKeyEndsTheItemAndXtermSendsAltAsEsc) {
  ASSERT_NO_FATAL_FAILURE(startAtForm());
  pty->write(
      "dl2ab\x1b"
      "a");
  ASSERT_TRUE(pty->waitForTextAt(27, kCallRow, "DL2AB"));
  pty->write("cd");
  ASSERT_TRUE(pty->waitForTextAt(18, 21, "CD "));
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(), 0);
  const std::string& out = pty->output();
  const std::size_t asked = out.find("\x1b[?1036;1039s\x1b[?1036;1039h");
  ASSERT_NE(asked, std::string::npos);
  EXPECT_LT(asked, out.find(std::string(kTitlePrompt)));
  EXPECT_GT(out.rfind("\x1b[?1036;1039r"), out.rfind("\x1b[?7h"));
}

// On an 8-bit terminal typed umlauts come as Latin-1 bytes: they are the
// letters they are, in the contest's name and in the dialog's answers.
TEST_F(LoggerTest, AnEightBitTerminalTypesLatin1) {
  SpawnOptions options = loggerOptions(dir, {}, {{"LANG", "C"}, {"LC_ALL", "C"}});
  options.utf8 = false;
  pty = std::make_unique<VtermPty>(options);
  ASSERT_TRUE(pty->waitForText("Bitte irgendeine Taste dr"));
  pty->write(" ");
  ASSERT_NO_FATAL_FAILURE(answer(kNamePrompt, "m\xe4rz"));
  ASSERT_NO_FATAL_FAILURE(answer(kLocatorPrompt, "jo62qm"));
  ASSERT_NO_FATAL_FAILURE(answer(kCallPrompt, "dl1abc"));
  ASSERT_NO_FATAL_FAILURE(answer(kGroupPrompt, "m\xfc"));
  ASSERT_NO_FATAL_FAILURE(answerSettings());
  ASSERT_NO_FATAL_FAILURE(waitForForm());
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(), 0);
  ASSERT_TRUE(std::filesystem::exists(dir / "m\xc3\xa4rz.dat")) << pty->dump();
  EXPECT_EQ(readFile(dir / "m\xc3\xa4rz.dat"), "JO62QM\r\n0\r\n0\r\n \r\n \r\nDL1ABC\r\nm\x81\r\n");
}

// What the logger says after the end (a contest it cannot open) reaches an
// 8-bit terminal in Latin-1 too: UTF-8 there shows "ge\xc3\xb6ffnet".
TEST_F(LoggerTest, TheMessageAfterTheEndIsLatin1OnAnEightBitTerminal) {
  ::mkfifo((dir / "juni.log").c_str(), 0644);
  SpawnOptions options = loggerOptions(dir, {"juni"}, {{"LANG", "C"}, {"LC_ALL", "C"}});
  options.utf8 = false;
  pty = std::make_unique<VtermPty>(options);
  ASSERT_TRUE(pty->waitForText("Bitte irgendeine Taste dr"));
  pty->write(" ");
  EXPECT_EQ(pty->waitExit(), 1);
  const std::string& out = pty->output();
  EXPECT_NE(out.find("Die Datei \xbbjuni.log\xab konnte nicht ge\xf6"
                     "ffnet werden"),
            std::string::npos)
      << testing::PrintToString(out.substr(out.size() > 300 ? out.size() - 300 : 0));
}

// A terminal larger than 80x25 shows the screens at the top left and the rest
// in the screen's background: blue beside the title, black beside the form.
TEST_F(LoggerTest, TheRestOfALargerTerminalTakesTheScreensBackground) {
  SpawnOptions options = loggerOptions(dir, {"juni"});
  options.term = "xterm";  // the 16 colours: blue is 4, black 0
  options.columns = 100;
  options.rows = 30;
  pty = std::make_unique<VtermPty>(options);
  auto restIs = [&](int index) {
    for (auto [column, row] : {std::pair{81, 1}, std::pair{100, 12}, std::pair{1, 26}, std::pair{100, 30}}) {
      const Colour bg = pty->cell(column, row).background;
      if (bg.isDefault || bg.index != index) return false;
    }
    return true;
  };
  ASSERT_TRUE(pty->waitForTextAt(22, 23, kTitlePrompt));
  ASSERT_TRUE(pty->waitFor([&] { return restIs(4); }, "the title's blue beside it")) << pty->dump();
  pty->write(" ");
  ASSERT_NO_FATAL_FAILURE(answerNewContest());
  ASSERT_NO_FATAL_FAILURE(answerSettings());
  ASSERT_NO_FATAL_FAILURE(waitForForm());
  EXPECT_TRUE(restIs(0)) << pty->dump();
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(), 0);
}

// The logger started from an interactive shell (prompt "$ "), up to its form.
class LoggerInShellTest : public LoggerTest {
 protected:
  void startFromShell() {
    SpawnOptions options = loggerOptions(dir, {}, {{"HISTFILE", "/dev/null"}, {"PS1", "$ "}});
    options.argv = {"/bin/bash", "--norc", "--noprofile", "-i"};
    pty = std::make_unique<VtermPty>(options);
    ASSERT_TRUE(pty->waitForText("$ "));
    pty->write(std::string(TARVIK_LOGGER) + " juni\r");
    ASSERT_NO_FATAL_FAILURE(leaveTitle());
    ASSERT_NO_FATAL_FAILURE(answerNewContest());
    ASSERT_NO_FATAL_FAILURE(answerSettings());
    ASSERT_NO_FATAL_FAILURE(waitForForm());
  }
};

// Ctrl+Z (SIGTSTP) in an interactive shell, then `fg`: while stopped the
// terminal is the shell's (main screen, cooked); after `fg` raw mode and the
// whole screen come back, so a key acts at once without Enter.
TEST_F(LoggerInShellTest, AfterAStopAndFgTheTerminalAndTheScreenComeBack) {
  ASSERT_NO_FATAL_FAILURE(startFromShell());
  ASSERT_NO_FATAL_FAILURE(enterItem("dl7acg", kCallRow, "DL7ACG"));
  pty->signalForeground(SIGTSTP);
  ASSERT_TRUE(pty->waitForText("Stopped"));
  EXPECT_FALSE(pty->altScreen()) << pty->dump();
  pty->write("fg\r");
  ASSERT_TRUE(pty->waitForTextAt(27, kCallRow, "DL7ACG"));
  ASSERT_TRUE(pty->waitForTextAt(8, 21, kInputLabel));
  EXPECT_TRUE(pty->altScreen());
  pty->write("5");
  ASSERT_TRUE(pty->waitForTextAt(18, 21, "5")) << pty->dump();
  EXPECT_EQ(pty->lineSettings().c_lflag & (ICANON | ECHO), 0U);
  pty->write(keys::kAltF10);
  // The shell's next prompt on the main screen.
  ASSERT_TRUE(pty->waitFor(
      [&] {
        return !pty->altScreen() && pty->cursorColumn() == 3 &&
               pty->rowText(pty->cursorRow()).starts_with("$   ");
      },
      "the shell's prompt"));
  pty->write("exit\r");
  EXPECT_EQ(pty->waitExit(), 0);
}

// A continue signal while the logger has the terminal (one sent from outside,
// or one whose handler ran late on another thread after `fg`) takes nothing
// again that the logger holds already: the shell's prompt comes back on the
// line after the command, not where the form had its cursor.
TEST_F(LoggerInShellTest, AContinueWhileRunningLeavesTheShellItsLine) {
  ASSERT_NO_FATAL_FAILURE(startFromShell());
  pty->signalForeground(SIGCONT);
  pty->write("5");
  ASSERT_TRUE(pty->waitForTextAt(18, 21, "5")) << pty->dump();
  pty->write(keys::kAltF10);
  ASSERT_TRUE(pty->waitFor(
      [&] {
        return !pty->altScreen() && pty->cursorRow() == 2 && pty->cursorColumn() == 3 &&
               pty->rowText(2).starts_with("$   ");
      },
      "the shell's prompt on the line after the command"));
  pty->write("exit\r");
  EXPECT_EQ(pty->waitExit(), 0);
}

// What is typed while the logger goes (its closing effect takes a moment) is
// not left for the shell to run.
TEST_F(LoggerTest, NothingTypedOnTheWayOutIsLeftForTheShell) {
  SpawnOptions options = loggerOptions(dir, {"juni"});
  options.argv = {"/bin/bash", "-c", std::string(TARVIK_LOGGER) + " juni; read -r -t 1 x; echo \"[$x]\""};
  pty = std::make_unique<VtermPty>(options);
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  ASSERT_NO_FATAL_FAILURE(answerNewContest());
  ASSERT_NO_FATAL_FAILURE(answerSettings());
  ASSERT_NO_FATAL_FAILURE(waitForForm());
  pty->write(keys::kAltF10);
  pty->pump(50ms);
  pty->write("echo LEFT\r");
  EXPECT_EQ(pty->waitExit(), 0);
  EXPECT_TRUE(pty->screenContains("[]")) << pty->dump();
  EXPECT_FALSE(pty->screenContains("LEFT")) << pty->dump();
}

}  // namespace
}  // namespace e2e
