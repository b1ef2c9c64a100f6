// The real logger in terminals that differ from a UTF-8 xterm: an 8-bit
// terminal, a terminal whose cursor style is its own or unknown, and what is
// left for the shell when the logger has ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/logger_pty.h"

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

// Where the terminal does not say its cursor style, the way out says nothing
// about the shape either.
TEST_F(LoggerTest, AnUnreportedCursorStyleIsLeftAlone) {
  SpawnOptions options = loggerOptions(dir, {"juni"});
  options.answersStatusRequests = false;
  pty = std::make_unique<VtermPty>(options);
  ASSERT_TRUE(pty->waitForTextAt(22, 23, kTitlePrompt));
  pty->write(keys::kCtrlC);
  EXPECT_EQ(pty->waitExit(), 0);
  const std::string& out = pty->output();
  std::size_t leave = out.rfind("\x1b[?7h");
  ASSERT_NE(leave, std::string::npos);
  EXPECT_EQ(out.find(" q", leave), std::string::npos) << testing::PrintToString(out.substr(leave));
}

// An 8-bit terminal takes the bytes 0x80-0x9F as C1 controls (0x9A asks an
// xterm for its identification): it gets none, Latin-1 for the umlauts and
// the DEC line-drawing set for frames, whatever the locale says.
TEST_F(LoggerTest, AnEightBitTerminalGetsNoC1ByteAndLineDrawingFrames) {
  SpawnOptions options = loggerOptions(dir, {"juni"}, {{"LANG", "de_DE.UTF-8"}});
  options.utf8 = false;
  pty = std::make_unique<VtermPty>(options);
  ASSERT_TRUE(pty->waitForText("Bitte irgendeine Taste dr"));
  pty->write(" ");
  ASSERT_TRUE(pty->waitForText(std::string(kLocatorPrompt)));
  EXPECT_EQ(pty->textAt(1, 1, 3), "┌──") << pty->dump();  // ╔═ of the frame, in single lines
  EXPECT_EQ(pty->textAt(80, 24, 1), "┘") << pty->dump();
  pty->write(keys::kCtrlC);
  EXPECT_EQ(pty->waitExit(), 0);
  const std::string& out = pty->output();
  for (unsigned char b : out) ASSERT_FALSE(b >= 0x80 && b <= 0x9f) << "C1 control " << int(b);
  EXPECT_NE(out.find("Taste dr\xfc"
                     "cken"),
            std::string::npos);
}

// A shell started under LANG=C inside a UTF-8 terminal keeps getting UTF-8.
TEST_F(LoggerTest, ACLocaleInAUtf8TerminalStaysUtf8) {
  start({"juni"}, {{"LANG", "C"}, {"LC_ALL", "C"}});
  ASSERT_TRUE(pty->waitForTextAt(22, 23, kTitlePrompt));
  EXPECT_NE(pty->output().find("drücken"), std::string::npos);
  pty->write(keys::kCtrlC);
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
