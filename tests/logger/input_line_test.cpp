// The input line: echo, Backspace, the keys that end an item, and F1, F5 and
// Alt+F10 on the way.
#include "logger/input_line.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/form_fixture.h"
#include "tests/support/scratch_dir.h"
#include "units/printer/printer.h"

namespace logger {
namespace {

using units::Key;

// The cursor goes to column 17, row 20 of the form's window, while rowText counts screen rows from
// 1 and substr counts from 0, so the same spot reads back as row 21, index 17.
class InputLineTest : public test_support::FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    con.moveCursor(17, 20);
  }

  // Reads 24 columns, two more than the 22 characters an item can hold, so an echo past the limit
  // shows up in the comparison.
  std::string field() const { return con.rowText(21).substr(17, 24); }
};

struct LineCase {
  std::vector<Key> keys;
  const char* line;
  const char* field;  // 24 columns from the start of the input field
  bool commit;
  bool quit;
  // Rows that do not give a number expect silence, so a stray bell fails them too.
  int bells = 0;
};

class InputLineTableTest : public InputLineTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(InputLineTableTest, ReadsOneItem) {
  const LineCase& c = GetParam();
  backend.pushKeys(c.keys);
  readInputLine(con, st);
  EXPECT_EQ(st.inputLine, c.line);
  EXPECT_EQ(field(), c.field);
  EXPECT_EQ(st.commitRequested, c.commit);
  EXPECT_EQ(st.quitRequested, c.quit);
  // The ending key is taken as well; an extended key must not leave its scan code for the next
  // read.
  EXPECT_EQ(backend.keysLeft(), 0u);
  EXPECT_EQ(con.cursorShape(), units::kCursorHidden);
  EXPECT_EQ(backend.bells(), c.bells);
}

const Key kEnter = Key::plain(units::control::kEnter), kEsc = Key::plain(units::control::kEsc),
          kBs = Key::plain(units::control::kBackspace);
// The cast keeps the codes from 128 up intact where char is signed: '\x84' would be -124 there and
// becomes 132 again.
constexpr auto P = [](char c) { return Key::plain(static_cast<std::uint8_t>(c)); };

// In the row for the limit, B is the 22nd character; C and D are dropped without a bell, Backspace
// removes B, and Z takes its place. In the row with \x9f, the refused \x1a was never added, so
// Backspace removes \x9f. Backspace on an empty item does nothing and stays silent. The left arrow
// ends the item like Enter, with neither request set.
INSTANTIATE_TEST_SUITE_P(
    Table, InputLineTableTest,
    ::testing::Values(
        LineCase{{P('d'), P('l'), P('1'), kEnter}, "DL1", "DL1                     ", false, false},
        LineCase{
            {P('5'), P('9'), kEsc}, "59", "59                      ", false, false},  // Esc keeps the text
        LineCase{{P('5'), P('9'), P('x'), kBs, kEnter}, "59", "59                      ", false, false},
        LineCase{{kBs, kBs, P('a'), kEnter}, "A", "A                       ", false, false},
        LineCase{{P('\x84'), P('\x94'), P('\x81'), kEnter},
                 "\x84\x94\x81",
                 "\x84\x94\x81                     ",
                 false,
                 false},  // umlauts stay small
        LineCase{
            {P('j'), P('o'), Key::extended(units::scan::kF1)}, "JO", "JO                      ", true, false},
        LineCase{{P('x'), Key::extended(units::scan::kAltF10)}, "X", "X                       ", false, true},
        LineCase{{P('x'), Key::extended(units::scan::kLeft)}, "X", "X                       ", false, false},
        LineCase{{kEnter}, "", "                        ", false, false},
        // A control character is refused with the bell and leaves no trace in
        // the item or on the screen; the letters of code page 437 from 128 up
        // are typed as any other.
        LineCase{{P('a'), P('\x07'), P('\x09'), P('\x0a'), P('\x1a'), P('\x01'), P('\x1f'), P('\x7f'), P('b'),
                  kEnter},
                 "AB",
                 "AB                      ",
                 false,
                 false,
                 7},
        LineCase{{P('\x80'), P('\x9a'), P('\x9f'), P('\x1a'), kBs, kEnter},
                 "\x80\x9a",
                 "\x80\x9a                      ",
                 false,
                 false,
                 1},
        // Beyond 22 characters keys are ignored and not echoed.
        LineCase{{P('1'), P('2'), P('3'), P('4'), P('5'), P('6'), P('7'), P('8'), P('9'),
                  P('0'), P('1'), P('2'), P('3'), P('4'), P('5'), P('6'), P('7'), P('8'),
                  P('9'), P('0'), P('A'), P('B'), P('C'), P('D'), kBs,    P('Z'), kEnter},
                 "12345678901234567890AZ",
                 "12345678901234567890AZ  ",
                 false,
                 false}));

TEST_F(InputLineTest, BackspaceToEmptyPutsTheCursorAtTheFieldStart) {
  backend.pushText("ab\b\b");
  backend.pushKey(kEnter);
  readInputLine(con, st);
  EXPECT_EQ(st.inputLine, "");
  // The column is relative to the window, so 17 is the value SetUp gave; two Backspaces undo two
  // letters and go no further.
  EXPECT_EQ(con.cursorColumn(), 17);
  EXPECT_EQ(field(), std::string(24, ' '));
}

// Adds a printer that writes to a file. A test calls start itself, because the status to report
// has to be in the environment before the unit starts.
class PrinterToggleTest : public InputLineTest {
 protected:
  test_support::ScratchDir dir{"printer-toggle"};
  // Built from dir, so it must stay declared after it.
  std::string path = dir.file("printer.out");
  void start(const char* status) {
    setenv("TARVIK_PRINTER", ("file:" + path).c_str(), 1);
    if (status != nullptr) {
      setenv("TARVIK_PRINTER_STATUS", status, 1);
    } else {
      // A status left over from the caller's environment would otherwise decide the result.
      unsetenv("TARVIK_PRINTER_STATUS");
    }
    guard = std::make_unique<units::PrinterGuard>(units::startPrinterUnit());
  }
  void TearDown() override {
    // The unit is shut down while its variables are still set and the scratch folder still exists.
    guard.reset();
    unsetenv("TARVIK_PRINTER");
    unsetenv("TARVIK_PRINTER_STATUS");
  }
  std::unique_ptr<units::PrinterGuard> guard;
};

TEST_F(PrinterToggleTest, F5SwitchesOnAfterAnOnLineStatusAndOffAgain) {
  start(nullptr);
  backend.pushText("59");
  backend.pushExtended(units::scan::kF5);
  readInputLine(con, st);
  EXPECT_TRUE(st.printerOn);
  EXPECT_EQ(st.inputLine, "59");  // the item goes on to be classified
  // The backend counts bells over the whole test: 1 after switching on and 2 after switching off
  // means one bell per switch.
  EXPECT_EQ(backend.bells(), 1);
  EXPECT_EQ(con.rowText(23).substr(7, 34), "Druckerausgabe ist aktiviert.     ");

  backend.pushExtended(units::scan::kF5);
  readInputLine(con, st);
  EXPECT_FALSE(st.printerOn);
  EXPECT_EQ(backend.bells(), 2);
  // The message has 29 characters; 38 blanks cover it and the columns behind it, so no rest of it
  // can remain.
  EXPECT_EQ(con.rowText(23).substr(7, 38), std::string(38, ' '));
}

// Switching on also rings once, so the bell alone does not tell the two outcomes apart; the flag
// and the empty message row do.
TEST_F(PrinterToggleTest, F5WithPaperOutOnlyRingsTheBell) {
  start("0x30");
  backend.pushExtended(units::scan::kF5);
  readInputLine(con, st);
  EXPECT_FALSE(st.printerOn);
  EXPECT_EQ(backend.bells(), 1);
  EXPECT_EQ(con.rowText(23).substr(7, 34), std::string(34, ' '));
}

}  // namespace
}  // namespace logger
