// The input line: echo, Backspace, the keys that end an item, and F1, F5 and
// Alt+F10 on the way.
#include "logger/input_line.h"

#include <cstdlib>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "logger_fixture.h"
#include "tests/support/form_fixture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/stalled_fifo.h"
#include "units/printer/printer.h"
#include "units/text/cp437.h"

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

struct ToggleCase {
  const char* name;
  const char* printer;  // TARVIK_PRINTER; null: the test's file
  const char* status;   // TARVIK_PRINTER_STATUS; null: on line
  bool on;
  const char* notice;  // the message row once the printer answered (UTF-8)
};

class PrinterToggleTest : public InputLineTest, public ::testing::WithParamInterface<ToggleCase> {
 protected:
  test_support::ScratchDir dir{"printer-toggle"};
  void start(const ToggleCase& c) {
    const std::string file = "file:" + dir.file("printer.out");
    setenv("TARVIK_PRINTER", c.printer != nullptr ? c.printer : file.c_str(), 1);
    // A CUPS server that is not there.
    setenv("CUPS_SERVER", dir.file("kein-server.sock").c_str(), 1);
    if (c.status != nullptr) {
      setenv("TARVIK_PRINTER_STATUS", c.status, 1);
    } else {
      unsetenv("TARVIK_PRINTER_STATUS");
    }
    guard = std::make_unique<units::PrinterGuard>(units::startPrinterUnit());
  }
  void TearDown() override {
    guard.reset();
    units::takePrinterReport();
    for (const char* name : {"TARVIK_PRINTER", "TARVIK_PRINTER_STATUS", "CUPS_SERVER"}) unsetenv(name);
  }
  std::string messageRow() const { return con.rowText(23).substr(7, kNoticeWidth); }
  static std::string alone(const std::string& notice) {
    return notice + std::string(kNoticeWidth - notice.size(), ' ');
  }
  std::unique_ptr<units::PrinterGuard> guard;
};

// F5 hands the request to the printer's thread and the line ends at once; the
// message row says the printer is looked for until the answer comes, which
// leaves the cursor where the operator types.
TEST_P(PrinterToggleTest, F5AsksThePrinterAndTheAnswerFollows) {
  const ToggleCase& c = GetParam();
  start(c);
  backend.pushText("59");
  backend.pushExtended(units::scan::kF5);
  readInputLine(con, st);
  EXPECT_EQ(st.inputLine, "59");  // the item goes on to be classified
  EXPECT_EQ(backend.bells(), 1);
  EXPECT_FALSE(st.printerOn);
  EXPECT_EQ(messageRow(), alone("Drucker wird gesucht ..."));
  con.moveCursor(kInputColumn, kInputRow);
  testing::awaitPrinterAnswer(con, st);
  EXPECT_EQ(st.printerOn, c.on);
  EXPECT_EQ(messageRow(), alone(units::utf8ToCp437(c.notice)));
  EXPECT_EQ(con.cursorColumn(), kInputColumn);
  EXPECT_EQ(con.cursorRow(), kInputRow);
  if (!c.on) return;
  backend.pushExtended(units::scan::kF5);
  readInputLine(con, st);
  EXPECT_FALSE(st.printerOn);
  EXPECT_EQ(backend.bells(), 2);
  EXPECT_EQ(messageRow(), alone(""));
}

INSTANTIATE_TEST_SUITE_P(
    Printers, PrinterToggleTest,
    ::testing::Values(ToggleCase{"OnLine", nullptr, nullptr, true, "Druckerausgabe ist aktiviert."},
                      // Without a reason of the printer's own, as before: no message.
                      ToggleCase{"PaperOut", nullptr, "0x30", false, ""},
                      ToggleCase{"NoServer", "cups:tarvik", nullptr, false,
                                 "Drucker nicht bereit: der CUPS-Server ist nicht erreichbar"}),
    [](const ::testing::TestParamInfo<ToggleCase>& param) { return std::string(param.param.name); });

// F5 again while the printer is looked for only rings: one request, one answer.
// The printer is a FIFO without a reader, so that it is still being opened at
// the second F5 however fast the machine is; a reader lets it answer.
TEST_F(InputLineTest, F5WhileThePrinterIsLookedForWaitsForItsAnswer) {
  test_support::ScratchDir dir{"printer-twice"};
  const std::string fifo = dir.file("printer.fifo");
  test_support::StalledFifo printer(fifo, test_support::StalledFifo::Reader::none);
  setenv("TARVIK_PRINTER", ("file:" + fifo).c_str(), 1);
  auto guard = std::make_unique<units::PrinterGuard>(units::startPrinterUnit());
  backend.pushExtended(units::scan::kF5);
  readInputLine(con, st);
  backend.pushExtended(units::scan::kF5);
  readInputLine(con, st);
  EXPECT_EQ(backend.bells(), 2);
  EXPECT_TRUE(st.printerSearching);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  testing::awaitPrinterAnswer(con, st);
  EXPECT_TRUE(st.printerOn);
  EXPECT_FALSE(units::takePrinterAnswer());
  guard.reset();
  ::close(reader);
  unsetenv("TARVIK_PRINTER");
}

// A notice that took the message row while the printer was looked for (a
// commit's) stays when the answer comes; printing is on all the same.
TEST_F(InputLineTest, TheAnswerLeavesANoticeThatCameMeanwhile) {
  test_support::ScratchDir dir{"printer-notice"};
  setenv("TARVIK_PRINTER", ("file:" + dir.file("printer.out")).c_str(), 1);
  auto guard = std::make_unique<units::PrinterGuard>(units::startPrinterUnit());
  backend.pushExtended(units::scan::kF5);
  readInputLine(con, st);
  const std::string notice = "Stationsdatei nicht geschrieben";
  showNotice(con, notice);
  testing::awaitPrinterAnswer(con, st);
  EXPECT_TRUE(st.printerOn);
  EXPECT_EQ(con.rowText(23).substr(7, notice.size() + 1), notice + " ");
  guard.reset();
  unsetenv("TARVIK_PRINTER");
}

}  // namespace
}  // namespace logger
