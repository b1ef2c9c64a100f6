// The real logger at its entry form: the layout and the clock, the echo of
// typed keys, Esc and the key after it, F5 with the printer on line and out of
// paper, and every way out of the program with the terminal restored after it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <string>
#include <thread>

#include "tests/support/logger_pty.h"

namespace e2e {

using namespace test_support;  // the shared test support as this folder's own
namespace {

std::string localNow(const char* format) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, format, &tm);
  return text;
}

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(LoggerTest, EntryFormShowsLabelsLegendAndClock) {
  const std::string dateBefore = localNow("%d.%m.%Y"), timeBefore = localNow("%H:%M");
  ASSERT_NO_FATAL_FAILURE(startAtForm());
  ASSERT_TRUE(pty->waitFor([&] { return pty->textAt(27, 11, 5) != "     "; }, "the clock"));
  const std::string dateAfter = localNow("%d.%m.%Y"), timeAfter = localNow("%H:%M");

  struct Label {
    int row;
    const char* text;
  };
  const Label labels[] = {
      {8, "    Call ...........:"},  {10, "    Datum ..........:"}, {11, "    Uhrzeit ........:"},
      {13, "    Rapp. gegeben ..:"}, {14, "    Rapp. erhalten .:"}, {16, "    Locator ........:"},
      {17, "    Entfernung (km) :"}, {18, "    Richtung (Grad) :"},
  };
  for (const Label& l : labels) EXPECT_EQ(pty->textAt(4, l.row, 21), l.text) << pty->dump();
  EXPECT_EQ(pty->textAt(2, 6, 78), repeat("═", 78));
  EXPECT_EQ(pty->textAt(2, 19, 78), repeat("═", 78));
  EXPECT_EQ(pty->textAt(1, 1, 1), "╔");
  EXPECT_EQ(pty->textAt(80, 24, 1), "╝");
  EXPECT_EQ(pty->textAt(8, 21, 10), "Eingabe : ");
  EXPECT_EQ(pty->textAt(8, 22, 21), "Laufende Nummer : 001");
  EXPECT_EQ(pty->textAt(41, 22, 17), "Punkte bisher : 0");
  EXPECT_EQ(pty->textAt(8, 23, 26), std::string(26, ' '));  // printing is off

  const std::string legend = " F1 = Loggen   F5 = Drucker ein/aus   ALT+F10 = Programmende";
  EXPECT_EQ(pty->textAt(2, 25, static_cast<int>(legend.size())), legend);
  EXPECT_EQ(pty->textAt(79, 25, 2), "  ");  // the last cell would scroll the screen
  // Keys white, words light grey, of the 256 colours.
  EXPECT_EQ(pty->cell(3, 25).foreground.index, 231);
  EXPECT_EQ(pty->cell(7, 25).foreground.index, 248);

  const std::string date = pty->textAt(27, 10, 10), time = pty->textAt(27, 11, 5);
  EXPECT_TRUE(date == dateBefore || date == dateAfter) << date;
  EXPECT_TRUE(time == timeBefore || time == timeAfter) << time;
  EXPECT_FALSE(pty->cursorVisible());  // shown only while an item is typed
}

TEST_F(LoggerTest, TypedKeysEchoAndBackspaceErases) {
  ASSERT_NO_FATAL_FAILURE(startAtForm());
  pty->write("dk0abä");
  ASSERT_TRUE(pty->waitForTextAt(18, 21, "DK0ABä"));  // letters upper case, umlauts as typed
  EXPECT_TRUE(pty->cursorVisible());
  EXPECT_EQ(pty->cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(pty->cursorColumn(), 24);
  EXPECT_EQ(pty->cursorRow(), 21);

  pty->write(keys::kBackspace);
  ASSERT_TRUE(pty->waitForTextAt(18, 21, "DK0AB "));
  EXPECT_EQ(pty->cursorColumn(), 23);
  pty->write(keys::kEnter);
  ASSERT_TRUE(pty->waitForTextAt(27, 8, "DK0AB"));
  EXPECT_EQ(pty->textAt(18, 21, 20), std::string(20, ' '));  // the input field is blanked
}

// Esc ends an item and the key after it is typed, however soon it follows. The
// Esc goes in one write with the item, so one read ends with it: the next
// write waits until the item's echo shows that read taken. (Two writes with no
// pause between them may reach the logger in one read, as Esc and a key do
// from a terminal's Alt: the decoder's own test has that case.)
class EscThenTypingTest : public LoggerTest, public testing::WithParamInterface<int> {};

TEST_P(EscThenTypingTest, TheCallAfterAnEscKeepsItsFirstLetter) {
  ASSERT_NO_FATAL_FAILURE(startAtForm());
  pty->write("59\x1b");
  ASSERT_TRUE(pty->waitForTextAt(18, 21, "59"));
  std::this_thread::sleep_for(std::chrono::milliseconds(GetParam()));
  ASSERT_NO_FATAL_FAILURE(enterItem("ok1abc", kCallRow, "OK1ABC")) << pty->dump();
  EXPECT_EQ(pty->textAt(27, kSentRow, 5), "59001");
}

INSTANTIATE_TEST_SUITE_P(Pauses, EscThenTypingTest, testing::Values(5, 20, 40, 80),
                         [](const testing::TestParamInfo<int>& pause) {
                           return "After" + std::to_string(pause.param) + "ms";
                         });

// Items ended by Esc as fast as the logger reads them, each with its own
// read: every item lands whole in its field.
TEST_F(LoggerTest, ItemsEndedByEscInQuickSuccessionKeepEveryLetter) {
  ASSERT_NO_FATAL_FAILURE(startAtForm());
  const char* const items[][2] = {{"dl7xyz\x1b", "DL7XYZ"}, {"599\x1b", "599"}, {"jo62rm\x1b", "JO62RM"}};
  for (const auto& [typed, echo] : items) {
    pty->write(typed);
    ASSERT_TRUE(pty->waitForTextAt(18, 21, echo));
  }
  ASSERT_TRUE(pty->waitForTextAt(27, kLocatorRow, "JO62RM"));
  EXPECT_EQ(pty->textAt(27, kCallRow, 7), "DL7XYZ ") << pty->dump();
  EXPECT_EQ(pty->textAt(27, kSentRow, 6), "599001");
}

// Esc and a letter in one write, as a terminal sends Alt+O: the Alt key ends
// the item as every extended key does, and the letter is typed nowhere.
TEST_F(LoggerTest, EscAndALetterInOneWriteIsAnAltKey) {
  ASSERT_NO_FATAL_FAILURE(startAtForm());
  pty->write("59");
  ASSERT_TRUE(pty->waitForTextAt(18, 21, "59"));
  pty->write("\x1bo");
  ASSERT_TRUE(pty->waitForTextAt(27, kSentRow, "59001"));
  EXPECT_EQ(pty->textAt(18, 21, 3), "   ") << pty->dump();
  ASSERT_NO_FATAL_FAILURE(enterItem("k1abc", kCallRow, "K1ABC "));
}

// Keys typed while the commit's signal sounds (600 ms, kept silent here) are
// read as they come: an Esc among them and the key after it are two keys.
TEST_F(LoggerTest, EscAndTheKeyAfterItDuringTheCommitSignalAreTwoKeys) {
  ASSERT_NO_FATAL_FAILURE(startAtForm());
  ASSERT_NO_FATAL_FAILURE(enterItem("dl1abc", kCallRow, "DL1ABC"));
  const std::string log = readFile(dir / "juni.log");
  pty->write(keys::kF1);
  // The record is on disk before the signal sounds.
  ASSERT_TRUE(pty->waitFor([&] { return readFile(dir / "juni.log") != log; }, "the record"));
  pty->write("f5ab\x1b");
  std::this_thread::sleep_for(100ms);
  pty->write("59");
  pty->write(keys::kEnter);
  ASSERT_TRUE(pty->waitForTextAt(27, kSentRow, "59002")) << pty->dump();
  EXPECT_EQ(pty->textAt(27, kCallRow, 5), "F5AB ");
}

// A locator item of the wrong shape (letter O for zero) on the real terminal:
// the message row says which place is wrong and how to type a call, the
// locator and distance shown before stay, and F1 logs the earlier locator's
// points, not a distance made of the wrong item.
TEST_F(LoggerTest, ALocatorItemOfTheWrongShapeIsRefusedWithTheReason) {
  ASSERT_NO_FATAL_FAILURE(startAtForm());
  ASSERT_NO_FATAL_FAILURE(enterItem("dl1abc", kCallRow, "DL1ABC"));
  ASSERT_NO_FATAL_FAILURE(enterItem("jn58td", kLocatorRow, "JN58TD"));
  pty->write("l:jn7oab");
  pty->write(keys::kEnter);
  ASSERT_TRUE(
      pty->waitForTextAt(8, 23, "Kein Locator »JN7OAB«: 4. Zeichen muss 0-9 sein. Rufzeichen: C:JN7OAB"))
      << pty->dump();
  EXPECT_EQ(pty->textAt(27, kLocatorRow, 9), "JN58TD   ");
  EXPECT_EQ(pty->textAt(27, kLocatorRow + 1, 4), "502 ");
  EXPECT_EQ(pty->textAt(27, kCallRow, 6), "DL1ABC");
  ASSERT_NO_FATAL_FAILURE(commit(2));
  EXPECT_TRUE(readFile(dir / "juni.log").ends_with("JN58TD     502\r\n")) << readFile(dir / "juni.log");
}

// Keys typed blind while the "too small" notice hides the form are not taken:
// each batch rings the bell, and no call is classified, nothing committed.
TEST_F(LoggerTest, KeysWhileTheTerminalIsTooSmallAreDiscardedWithTheBell) {
  ASSERT_NO_FATAL_FAILURE(startAtForm());
  const std::string log = readFile(dir / "juni.log");
  pty->resize(60, 20);
  ASSERT_TRUE(pty->waitForText("Bitte das Terminal"));
  const std::size_t mark = pty->output().size();
  pty->write("dl1abc");
  pty->write(keys::kEnter);
  pty->write(keys::kF1);
  ASSERT_TRUE(pty->waitFor([&] { return pty->output().find('\a', mark) != std::string::npos; }, "the bell"));
  pty->resize(80, 25);
  ASSERT_NO_FATAL_FAILURE(waitForForm());
  EXPECT_EQ(pty->textAt(27, 8, 10), std::string(10, ' ')) << pty->dump();
  EXPECT_EQ(pty->textAt(18, 21, 10), std::string(10, ' ')) << pty->dump();
  EXPECT_EQ(pty->textAt(8, 22, 21), "Laufende Nummer : 001");
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(), 0);
  EXPECT_EQ(readFile(dir / "juni.log"), log);
  EXPECT_EQ(readFile(dir / "juni.dat"), kNewStationFile);
}

struct PrinterCase {
  const char* name;
  Env env;
  bool switchesOn;
};

const PrinterCase kPrinterCases[] = {
    {"OnLine", {}, true},
    {"PaperOut", {{"TARVIK_PRINTER_STATUS", "0x30"}}, false},
};

void PrintTo(const PrinterCase& c, std::ostream* os) { *os << c.name; }

class PrinterToggleTest : public LoggerTest, public testing::WithParamInterface<PrinterCase> {};

// F5, then a contact committed with F1: only a printer on line takes the echo.
TEST_P(PrinterToggleTest, F5SwitchesPrintingOnOnlyWhenOnLine) {
  const PrinterCase& pc = GetParam();
  ASSERT_NO_FATAL_FAILURE(startAtForm(pc.env));
  pty->write(keys::kF5);
  // Items after F5 are read only once F5 was handled: their echo orders the
  // check. The printer's thread answers meanwhile.
  ASSERT_NO_FATAL_FAILURE(enterItem("dk0ab", 8, "DK0AB"));
  ASSERT_TRUE(pty->waitFor([&] { return !pty->screenContains("Drucker wird gesucht"); }, "the answer"));
  const std::string notice = "Druckerausgabe ist aktiviert.";
  EXPECT_EQ(pty->textAt(8, 23, 29) == notice, pc.switchesOn) << pty->dump();
  if (!pc.switchesOn) {
    EXPECT_FALSE(pty->screenContains("Drucker ist"));
  }

  ASSERT_NO_FATAL_FAILURE(enterItem("59", 13, "59001"));
  ASSERT_NO_FATAL_FAILURE(enterItem("59003", 14, "59003"));
  ASSERT_NO_FATAL_FAILURE(enterItem("jn58td", 16, "JN58TD"));
  ASSERT_TRUE(pty->waitForTextAt(27, 17, "502"));
  EXPECT_EQ(pty->textAt(27, 18, 5), "195° ");  // the beam heading under the distance
  pty->write(keys::kF1);
  ASSERT_TRUE(pty->waitForTextAt(8, 22, "Laufende Nummer : 002"));

  const std::string log = readFile(dir / "juni.log");
  const std::string lastLine = log.substr(log.find("\r\n") + 2);
  ASSERT_EQ(lastLine.size(), 67u + 2u) << log;
  // The printer's own thread takes the echo after the commit has returned.
  const std::string printed = pc.switchesOn ? lastLine : "";
  for (int i = 0; i < 100 && readFile(dir / "printer.out") != printed; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(readFile(dir / "printer.out"), printed);
}

INSTANTIATE_TEST_SUITE_P(PrinterStates, PrinterToggleTest, testing::ValuesIn(kPrinterCases),
                         caseName<PrinterCase>);

struct EndingCase {
  const char* name;
  std::string_view keys;  // empty: SIGTERM
  int status;
  std::chrono::milliseconds escGap{-1};  // >= 0: Esc ends a typed item, then F10 after this gap
};

const EndingCase kEndingCases[] = {
    {"AltF10", keys::kAltF10, 0},
    {"EscF10", keys::kEscF10, 0},
    {"EscThenF10After300ms", keys::kF10, 0, 300ms},
    {"EscThenF10After1500ms", keys::kF10, 0, 1500ms},
    {"CtrlC", keys::kCtrlC, 0},
    {"SigTerm", "", 128 + SIGTERM},
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class EndingTest : public LoggerTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(EndingTest, EndsWithItsStatusAndRestoresTheTerminal) {
  const EndingCase& ec = GetParam();
  ASSERT_NO_FATAL_FAILURE(startAtForm());
  if (ec.escGap.count() >= 0) {
    pty->write("dk0ab");
    pty->write(keys::kEsc);
    ASSERT_TRUE(pty->waitForTextAt(27, 8, "DK0AB"));
    std::this_thread::sleep_for(ec.escGap);
  }
  if (ec.keys.empty())
    pty->signal(SIGTERM);
  else
    pty->write(ec.keys);
  EXPECT_EQ(pty->waitExit(), ec.status);
  expectTerminalRestored();
  EXPECT_EQ(readFile(dir / "juni.dat"), kNewStationFile);
}

INSTANTIATE_TEST_SUITE_P(Ways, EndingTest, testing::ValuesIn(kEndingCases), caseName<EndingCase>);

// F10 without an Esc before it, or long after one, ends nothing.
TEST_F(LoggerTest, F10AloneEndsNothing) {
  ASSERT_NO_FATAL_FAILURE(startAtForm());
  pty->write(keys::kF10);
  pty->write(keys::kEsc);
  std::this_thread::sleep_for(2200ms);
  pty->write(keys::kF10);
  ASSERT_NO_FATAL_FAILURE(enterItem("dk0ab", 8, "DK0AB"));
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(), 0);
}

}  // namespace
}  // namespace e2e
