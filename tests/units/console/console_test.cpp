// The console's cell buffer: writing, wrapping, scrolling, control characters,
// windows and attributes, on the headless backend.
#include "units/console/console.h"

#include <gtest/gtest.h>

#include "units/console/headless_backend.h"
#include "units/text/fatal_error.h"

namespace units {
namespace {

// Drives a Console on a scripted HeadlessBackend and checks the resulting cells, attributes and
// cursor. Tests queue keys on the backend, call the console, then read the screen back in absolute
// positions, while the cursor is reported relative to the current window. The fixture gives each
// test a fresh pair, and the parameterised suites derive from it to run tables of control
// characters, windows and attribute changes. Reading keys, polling for them and pausing also tie
// the console to the backend, which counts how often a screen is presented.
class ConsoleTest : public ::testing::Test {
 protected:
  // Declared before con, which is built on it and must be destroyed first.
  HeadlessBackend backend;
  Console con{backend};

  // The row and column are absolute even when a window is set; the 1-based column becomes a
  // 0-based string offset.
  std::string cells(int column, int row, int count) const {
    return con.rowText(row).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(count));
  }
};

TEST_F(ConsoleTest, WritesAtTheCursorInTheCurrentAttribute) {
  con.moveCursor(10, 3);
  con.setTextColour(DosColour::Yellow);
  con.setBackground(DosColour::Blue);
  con.write("Tarvik");
  EXPECT_EQ(cells(10, 3, 6), "Tarvik");
  // Blue (1) in the high four bits and yellow (14) in the low four give 0x1E. Column 16, just
  // behind the six letters, keeps the default 0x07.
  EXPECT_EQ(con.screen().at(10, 3).attr, 0x1E);
  EXPECT_EQ(con.screen().at(16, 3).attr, 0x07);
  EXPECT_EQ(con.cursorColumn(), 16);
  EXPECT_EQ(con.cursorRow(), 3);
}

struct ControlCase {
  const char* text;
  int column, row;  // cursor afterwards, relative to the window (5,5)-(14,9)
  const char* row5;
  const char* row6;
};

class ConsoleControlTest : public ConsoleTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ConsoleControlTest, ControlCharactersMoveTheCursor) {
  const ControlCase& c = GetParam();
  // Ten columns by five rows, so the tenth character reaches the right edge and both checked rows
  // lie inside.
  con.setWindow({5, 5, 14, 9});
  con.write(c.text);
  EXPECT_EQ(con.cursorColumn(), c.column);
  EXPECT_EQ(con.cursorRow(), c.row);
  EXPECT_EQ(cells(5, 5, 10), c.row5);
  EXPECT_EQ(cells(5, 6, 10), c.row6);
}

// The wrap happens as soon as the last column is filled, not when the next character arrives: ten
// digits already leave the cursor at column 1 of row 2. A backspace only moves the cursor, so the
// "c" stays until "X" overwrites it.
INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleControlTest,
    ::testing::Values(ControlCase{"abc", 4, 1, "abc       ", "          "},
                      ControlCase{"abc\b", 3, 1, "abc       ", "          "},
                      ControlCase{"abc\bX", 4, 1, "abX       ", "          "},
                      ControlCase{"\b\bX", 2, 1, "X         ", "          "},  // no step left of the edge
                      ControlCase{"abc\rX", 2, 1, "Xbc       ", "          "},
                      ControlCase{"abc\nX", 5, 2, "abc       ", "   X      "},  // LF keeps the column
                      ControlCase{"ab\r\ncd", 3, 2, "ab        ", "cd        "},
                      ControlCase{"0123456789AB", 3, 2, "0123456789", "AB        "},  // wrap
                      ControlCase{"0123456789", 1, 2, "0123456789", "          "},
                      ControlCase{"a\ab", 3, 1, "ab        ", "          "}));  // bell takes no cell

TEST_F(ConsoleTest, BellSoundsThroughTheBackend) {
  con.write("\a\a");
  EXPECT_EQ(backend.bells(), 2);
}

TEST_F(ConsoleTest, LastCellOfTheWindowScrollsItUp) {
  con.setWindow({2, 2, 4, 3});
  // The window is three columns by two rows, so "f" fills its last cell and scrolls at once,
  // without a seventh character.
  con.write("abcdef");
  // "abc" scrolled out of the window, "def" on its top row, a blank row below.
  EXPECT_EQ(cells(2, 2, 3), "def");
  EXPECT_EQ(cells(2, 3, 3), "   ");
  EXPECT_EQ(con.cursorColumn(), 1);
  EXPECT_EQ(con.cursorRow(), 2);
  // Outside the window nothing moved.
  EXPECT_EQ(cells(1, 1, 5), "     ");
}

TEST_F(ConsoleTest, ScrollingBlanksTheNewRowInTheCurrentAttribute) {
  con.setWindow({1, 24, 80, 25});
  con.setTextColour(DosColour::Red);
  // The first LF goes from row 24 to 25; the second scrolls. Row 25 is blanked in red on black
  // (0x04), while row 24 receives the old row 25, still 0x07.
  con.write("\n\n");
  EXPECT_EQ(con.screen().at(1, 25).attr, 0x04);
  EXPECT_EQ(con.screen().at(1, 24).attr, 0x07);
}

struct WindowCase {
  Rect window;
  bool valid;
};

class ConsoleWindowTest : public ConsoleTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(ConsoleWindowTest, InvalidWindowsAreIgnored) {
  const WindowCase& c = GetParam();
  // Differs from every window in the table, so a rejected one can be told from an accepted one.
  const Rect before{2, 2, 79, 23};
  con.setWindow(before);
  con.moveCursor(5, 5);
  con.setWindow(c.window);
  EXPECT_EQ(con.window(), c.valid ? c.window : before);
  // A valid window puts the cursor at its top-left; an invalid one leaves it.
  EXPECT_EQ(con.cursorColumn(), c.valid ? 1 : 5);
}

// The sides are left, top, right, bottom, inclusive, so a single cell is still a window. The
// rejected ones start at column 0, pass column 80 or row 25, or have right before left or bottom
// before top.
INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleWindowTest,
    ::testing::Values(WindowCase{{1, 1, 80, 25}, true}, WindowCase{{40, 12, 40, 12}, true},
                      WindowCase{{0, 1, 80, 25}, false}, WindowCase{{1, 1, 81, 25}, false},
                      WindowCase{{1, 1, 80, 26}, false}, WindowCase{{10, 5, 9, 6}, false},
                      WindowCase{{10, 5, 12, 4}, false}));

TEST_F(ConsoleTest, PositionsAreRelativeToTheWindow) {
  con.setWindow({2, 2, 79, 23});
  con.moveCursor(6, 2);
  con.write("x");
  // Window position (6, 2) with its origin at (2, 2) is absolute (2+6-1, 2+2-1) = (7, 3).
  EXPECT_EQ(con.screen().at(7, 3).ch, 'x');
  // The window is 78 columns wide (2 to 79), so 79 would fit the screen but not the window. The
  // cursor stays at 7, where writing "x" left it.
  con.moveCursor(79, 1);  // outside: ignored
  EXPECT_EQ(con.cursorColumn(), 7);
  con.clearWindow();
  EXPECT_EQ(con.screen().at(7, 3).ch, ' ');
  EXPECT_EQ(con.cursorColumn(), 1);
  EXPECT_EQ(con.cursorRow(), 1);
}

TEST_F(ConsoleTest, ClearToLineEndStopsAtTheWindowEdge) {
  con.write(std::string(80, 'x'));
  con.setWindow({1, 1, 40, 25});
  con.moveCursor(30, 1);
  con.clearToLineEnd();
  // Columns 1-29 stay, 30-40 are blanked, and 41-80 lie outside the window.
  EXPECT_EQ(con.rowText(1), std::string(29, 'x') + std::string(11, ' ') + std::string(40, 'x'));
  EXPECT_EQ(con.cursorColumn(), 30);
}

struct AttrCase {
  std::uint8_t before;
  // A plain function pointer, which the lambdas in the table convert to because they capture
  // nothing.
  void (*op)(Console&);
  std::uint8_t after;
};

class ConsoleAttrTest : public ConsoleTest, public ::testing::WithParamInterface<AttrCase> {};

TEST_P(ConsoleAttrTest, AttributeOperations) {
  con.setAttribute(GetParam().before);
  GetParam().op(con);
  EXPECT_EQ(con.attribute(), GetParam().after);
}

// Bits 0-3 hold the text colour, bits 4-6 the background and bit 7 the blink. Setting the text
// colour replaces the blink too, but setting the background keeps it: LightBlue is 9, 9 mod 8 is
// 1, so 0x8C becomes 0x9C. The intensity calls change only bit 3, as in 0x8E to 0x86.
INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleAttrTest,
    ::testing::Values(
        AttrCase{0x10, [](Console& c) { c.setTextColour(DosColour::Brown); }, 0x16},
        AttrCase{0x96, [](Console& c) { c.setTextColour(DosColour::Brown); }, 0x16},  // blink cleared
        AttrCase{0x70, [](Console& c) { c.setTextColour(DosColour::Black | DosColour::Blink); }, 0xF0},
        AttrCase{0x00, [](Console& c) { c.setTextColour(DosColour::LightRed | DosColour::Blink); }, 0x8C},
        // Any value of 16 or more blinks in its value mod 16.
        AttrCase{0x70, [](Console& c) { c.setTextColour(static_cast<DosColour>(16)); }, 0xF0},
        AttrCase{0x00, [](Console& c) { c.setTextColour(static_cast<DosColour>(16 + 12)); }, 0x8C},
        AttrCase{0x8C, [](Console& c) { c.setBackground(DosColour::LightBlue); }, 0x9C},  // mod 8
        AttrCase{0x06, [](Console& c) { c.highIntensity(); }, 0x0E},
        AttrCase{0x8E, [](Console& c) { c.lowIntensity(); }, 0x86},
        AttrCase{0x4E, [](Console& c) { c.normalAttribute(); }, 0x07}));

// An extended key takes two reads, and the second must return its scan code before the queued "a".
// A read past the end of the script throws instead of waiting.
TEST_F(ConsoleTest, ExtendedKeyGivesZeroThenItsScanCode) {
  backend.pushExtended(scan::kAltF10);
  backend.pushText("a");
  EXPECT_EQ(con.readKey(), 0);
  EXPECT_TRUE(con.keyWaiting());
  EXPECT_EQ(con.readKey(), 113);
  EXPECT_EQ(con.readKey(), 'a');
  EXPECT_THROW(con.readKey(), ScriptExhausted);
}

TEST_F(ConsoleTest, KeyWaitingConsumesNothing) {
  EXPECT_FALSE(con.keyWaiting());
  backend.pushText("x");
  EXPECT_TRUE(con.keyWaiting());
  EXPECT_TRUE(con.keyWaiting());
  EXPECT_EQ(con.readKey(), 'x');
}

TEST_F(ConsoleTest, OnlyAChangedScreenIsPresentedAgain) {
  EXPECT_FALSE(con.keyWaiting());
  // The first poll presents the initial screen, hence 1.
  const int first = backend.presents();
  EXPECT_EQ(first, 1);
  EXPECT_FALSE(con.keyWaiting());
  EXPECT_EQ(backend.presents(), first);  // idle: nothing handed on
  con.write("a");
  EXPECT_FALSE(con.keyWaiting());
  EXPECT_EQ(backend.presents(), first + 1);
  con.setCursorShape(kCursorHidden);  // the cursor counts too
  // pause presents a changed screen just as keyWaiting does.
  con.pause(1);
  EXPECT_EQ(backend.presents(), first + 2);
  con.moveCursor(5, 5);
  con.pause(1);
  EXPECT_EQ(backend.presents(), first + 3);
}

// The break leaves readKey as an exception, after "^C" has been written to the screen.
TEST_F(ConsoleTest, CtrlBreakEchoesAndEndsWithStatusZero) {
  backend.pushKey(Key::ctrlBreak());
  try {
    con.readKey();
    FAIL() << "no ProgramExit";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_EQ(cells(1, 1, 2), "^C");
}

// An end from outside while keys that hold it were typed: a reader that
// takes keys and pauses after each F1 (as a commit's signal does) sees the
// keys up to the last F1, then the end.
TEST_F(ConsoleTest, AnEndWaitsForTheKeysThatHoldIt) {
  struct Case {
    const char* what;
    const char* script;  // F: F1, |: the end, other: a typed character
    bool holds;          // holdEndFor(F1) was called
    const char* taken;   // F1 as F
    long pausedMs;
  };
  const Case cases[] = {
      {"no F1 typed: at once", "ab|cd", true, "ab", 0},
      {"F1s typed unread: up to the last", "ab|cFdFe", true, "abcFdF", 0},
      {"during the pause after F1: cut short", "aF|bFc", true, "aFbF", 0},
      {"a pause before the end is whole, none after it", "aFb|cF", true, "aFbcF", 600},
      {"F1 taken already: nothing waits", "aF|", true, "aF", 0},
      {"not held: at once", "aF|bF", false, "aF", 0},
  };
  constexpr int kStatus = 128 + 15;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessBackend script;
    Console console{script};
    for (const char* k = c.script; *k != '\0'; ++k) {
      if (*k == 'F') {
        script.pushExtended(scan::kF1);
      } else if (*k == '|') {
        script.pushEnd(kStatus);
      } else {
        script.pushText(std::string(1, *k));
      }
    }
    if (c.holds) console.holdEndFor([](const Key& k) { return k == Key::extended(scan::kF1); });
    std::string taken;
    try {
      for (;;) {
        while (!console.keyWaiting()) {
        }
        const int key = console.readKey();
        if (key != 0) {
          taken += static_cast<char>(key);
          continue;
        }
        taken += console.readKey() == scan::kF1 ? 'F' : '?';
        console.pause(600);
      }
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.status, kStatus);
    }
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(script.pausedMs(), c.pausedMs);
  }
}

// Once an end is put off nothing reaches the terminal, which may be gone.
TEST_F(ConsoleTest, AnEndPutOffShowsAndRingsNothingMore) {
  backend.pushEnd(128 + 1);
  backend.pushExtended(scan::kF1);
  con.holdEndFor([](const Key&) { return true; });
  con.write("a");
  EXPECT_TRUE(con.keyWaiting());
  const int presents = backend.presents();
  con.write("b\a");
  con.present();
  con.pause(100);
  EXPECT_EQ(backend.presents(), presents);
  EXPECT_EQ(backend.bells(), 0);
  EXPECT_EQ(con.readKey(), 0);
  EXPECT_EQ(con.readKey(), scan::kF1);
  EXPECT_THROW(con.keyWaiting(), ProgramExit);
}

TEST_F(ConsoleTest, ReadLineEchoesAndErases) {
  // The backspace erases "2", "3" takes its place, and the Left key is ignored, giving "13". Enter
  // then moves the cursor to the start of the next row.
  backend.pushText("12\b3");
  backend.pushExtended(scan::kLeft);
  backend.pushText("\r");
  con.moveCursor(5, 1);
  EXPECT_EQ(con.readLine(), "13");
  EXPECT_EQ(cells(5, 1, 3), "13 ");
  EXPECT_EQ(con.cursorColumn(), 1);
  EXPECT_EQ(con.cursorRow(), 2);
}

TEST_F(ConsoleTest, TextModeResetsWindowAndAttribute) {
  con.setWindow({2, 2, 10, 10});
  con.setTextColour(DosColour::Yellow);
  con.write("x");
  con.setTextMode(3);
  EXPECT_EQ(con.windowRight(), 80);
  EXPECT_EQ(con.attribute(), 0x07);
  // The "x" went to absolute (2, 2), the window's top-left, so a blank there shows that the mode
  // change cleared the screen.
  EXPECT_EQ(con.screen().at(2, 2).ch, ' ');
}

}  // namespace
}  // namespace units
