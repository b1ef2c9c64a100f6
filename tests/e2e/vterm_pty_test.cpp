// The harness itself, on small shell programs whose output is known by heart:
// colours and attributes, cursor and alternate screen, keys, resizing, exit
// codes and the piped runner.
#include "tests/support/vterm_pty.h"

#include <gtest/gtest.h>

#include "units/text/cp437.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using test_support::CellInfo;
using test_support::PipedResult;
using test_support::runPiped;
using test_support::SpawnOptions;
using test_support::VtermPty;
namespace keys = test_support::keys;

SpawnOptions shell(std::string script) {
  SpawnOptions options;
  options.argv = {"/bin/sh", "-c", std::move(script)};
  return options;
}

TEST(VtermPty, ReadsColoursAttributesAndCp437) {
  // Each SGR group begins with 0, so attributes don't carry over: the blink of A and B has gone by
  // C. The shell's printf turns the octal bytes into ä (two bytes) and █ (three).
  VtermPty pty(
      shell("printf '\\033[0;38;2;0;0;0;48;2;170;170;170;5mAB\\033[0;91;44;1mC\\033[0;7mD\\033[0m "
            "\\303\\244\\342\\226\\210.'"));
  ASSERT_TRUE(pty.waitForText("ABCD ä█."));
  EXPECT_EQ(pty.waitExit(), 0);

  CellInfo a = pty.cell(1, 1);
  EXPECT_TRUE(a.foreground.rgbIs(0, 0, 0));
  EXPECT_TRUE(a.background.rgbIs(170, 170, 170));
  EXPECT_TRUE(a.blink);
  EXPECT_FALSE(a.bold);
  CellInfo c = pty.cell(3, 1);
  // SGR 91 is bright foreground 1, palette index 8 + 1 = 9; SGR 44 is background 4.
  EXPECT_EQ(c.foreground.index, 9);
  EXPECT_EQ(c.background.index, 4);
  EXPECT_TRUE(c.bold);
  EXPECT_FALSE(c.blink);
  EXPECT_TRUE(pty.cell(4, 1).reverse);
  EXPECT_TRUE(pty.cell(5, 1).foreground.isDefault);
  EXPECT_TRUE(pty.cell(5, 1).background.isDefault);
  EXPECT_EQ(pty.textAt(6, 1, 2), "ä█");
  // One CP437 byte for each cell, so eight bytes cover columns 1 to 8; the UTF-8 row below is
  // longer than its 80 cells.
  EXPECT_EQ(pty.rowCp437(1).substr(0, 8), "ABCD \x84\xDB.");
  EXPECT_EQ(pty.rowText(1).size(), 80u + 3u);  // two 2- and 3-byte glyphs, blanks kept
}

TEST(VtermPty, FollowsCursorAndAlternateScreen) {
  // The read holds the program on the alternate screen until Enter; without it the switch back
  // could arrive before the checks. CUP takes row;column, so 5;10 is (10, 5) here.
  VtermPty pty(
      shell("printf 'main'; printf '\\033[?1049h\\033[?25l\\033[2 q\\033[5;10HX'; read x;"
            "printf '\\033[?25h\\033[?1049l'; exit 3"));
  ASSERT_TRUE(pty.waitForTextAt(10, 5, "X"));
  EXPECT_TRUE(pty.altScreen());
  EXPECT_FALSE(pty.cursorVisible());
  EXPECT_EQ(pty.cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(pty.cursorColumn(), 11);
  EXPECT_EQ(pty.cursorRow(), 5);
  EXPECT_FALSE(pty.screenContains("main"));

  pty.write(keys::kEnter);
  // Reads the remaining output too, so the sequences that restore the main screen have been
  // applied before the checks below.
  EXPECT_EQ(pty.waitExit(), 3);
  EXPECT_FALSE(pty.altScreen());
  EXPECT_TRUE(pty.cursorVisible());
  EXPECT_TRUE(pty.screenContains("main"));
  EXPECT_FALSE(pty.screenContains("X"));
}

TEST(VtermPty, WritesKeysAndResizes) {
  // The second read keeps stty from running until the new size is set; stty prints rows before
  // columns.
  VtermPty pty(shell("read line; printf 'got:%s\\n' \"$line\"; read x; stty size"));
  EXPECT_EQ(pty.columns(), 80);
  pty.write("abc");
  pty.write(keys::kBackspace);  // the pty's line discipline erases the c
  pty.write("d");
  pty.write(keys::kEnter);
  // The prefix tells the program's line from the terminal's echo of the typed keys.
  ASSERT_TRUE(pty.waitForText("got:abd"));
  pty.resize(100, 30);
  pty.write(keys::kEnter);
  ASSERT_TRUE(pty.waitForText("30 100"));
  EXPECT_EQ(pty.waitExit(), 0);
  EXPECT_EQ(pty.rowText(30).size(), 100u);
}

TEST(VtermPty, ReportsTimeoutsWithTheScreenAndKillsAHungProgram) {
  // exec puts sleep in the shell's place under the same pid, so the kill in waitExit reaches it
  // directly.
  VtermPty pty(shell("printf 'waiting'; exec sleep 30"));
  ASSERT_TRUE(pty.waitForText("waiting"));
  testing::AssertionResult r = pty.waitForText("never", 100ms);
  EXPECT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find(" 1 |waiting"), std::string::npos) << r.message();
  EXPECT_EQ(pty.waitExit(100ms), -1);
}

TEST(VtermPty, SignalEndsWith128PlusSignal) {
  VtermPty pty(shell("printf 'up'; exec sleep 30"));
  // Once this text shows, the script is running, and SIGTERM ends either the shell or the sleep
  // that replaces it.
  ASSERT_TRUE(pty.waitForText("up"));
  pty.signal(SIGTERM);
  EXPECT_EQ(pty.waitExit(), 128 + SIGTERM);
}

TEST(RunPiped, CollectsOutputAndStatusWithoutATerminal) {
  // Status 9 would mean a terminal on stdin; a failed read doesn't stop the script, so it goes on
  // to exit 4.
  PipedResult r = runPiped(shell("echo out; echo err >&2; [ -t 0 ] && exit 9; read x; exit 4"));
  EXPECT_EQ(r.status, 4);  // stdin is /dev/null: not a terminal, read meets its end
  EXPECT_EQ(r.out, "out\n");
  EXPECT_EQ(r.err, "err\n");
}

}  // namespace
}  // namespace e2e
