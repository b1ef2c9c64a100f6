// The real logger as an operating position: a real rotctld (hamlib's dummy
// rotator) turned by F7 and read back with rotctl, its heading on the form,
// a bearing beyond its end stops, rotctld killed in the middle of the contest
// and started again; the locator of an earlier
// contest in the folder taken in with F2; the calls offered after three
// characters; and the whole form with all of it as a golden screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <thread>

#include "tests/support/contest_writer.h"
#include "tests/support/golden.h"
#include "tests/support/logger_pty.h"
#include "tests/support/record.h"
#include "tests/support/rotctld_daemon.h"

namespace e2e {

using namespace test_support;  // the shared test support as this folder's own
namespace {

constexpr std::string_view kF2 = "\x1bOQ";
constexpr std::string_view kF7 = "\x1b[18~";

// Screen positions of the area (form column 49 and its rows, plus one).
constexpr int kAreaColumn = 50, kRotatorRow = 7, kEarlierRow = 8, kOffersRow = 9, kKeysRow = 18;
constexpr int kMessageRow = 23, kBearingRow = 18;

// Offered calls as a row shows them: each in a slot of 14 columns.
std::string slots(std::initializer_list<std::string_view> calls) {
  std::string row;
  for (std::string_view call : calls) row += std::string(call) + std::string(14 - call.size(), ' ');
  return row + std::string(28 - row.size(), ' ');
}

class PositionTest : public LoggerTest {
 protected:
  test_support::RotctldDaemon rotctld{dir};

  void writeHistory() {
    test_support::writeContest(
        dir.path(), "mai", {.ownLocator = "JO62QM", .ownCall = "DL1XYZ", .group = "A"},
        {test_support::record(
             {.date = "03.05.2026", .time = "09:00", .call = "DL1ABC", .locator = "JO50WS", .points = "300"}),
         test_support::record({.date = "03.05.2026",
                               .time = "09:10",
                               .call = "OK1XYZ",
                               .locator = "JN79AA",
                               .points = "250"})});
    writeFile(dir / "calls.scp", "DL1ABC\nOK1ABC\nOK1DEF\nOK1XYZ\nOK2ZZ\n");
  }

  // The heading rotctld reports, as rotctl reads it.
  bool rotctldReaches(double degrees) {
    for (int i = 0; i < 100; ++i) {
      std::optional<double> heading = rotctld.heading();
      if (heading && std::fabs(*heading - degrees) < 0.6) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
};

// JO74AM lies 11 degrees east of north from JO62QM: the dummy turns there in
// a few seconds.
TEST_F(PositionTest, F7TurnsARealRotctldToTheBearingAndTheFormFollowsIt) {
  ASSERT_TRUE(rotctld.start()) << rotctld.log();
  ASSERT_NO_FATAL_FAILURE(startAtForm({{"TARVIK_ROTATOR", rotctld.setting()}, {"TARVIK_CALLS", ""}}));
  ASSERT_TRUE(pty->waitForTextAt(kAreaColumn, kRotatorRow, "Antenne: 0°"));
  EXPECT_EQ(pty->textAt(kAreaColumn, kKeysRow, 19), "F7 = Antenne drehen");
  ASSERT_NO_FATAL_FAILURE(enterItem("jo74am", kLocatorRow, "JO74AM"));
  ASSERT_TRUE(pty->waitForTextAt(27, kBearingRow, "11°"));
  pty->write(kF7);
  // The heading follows while the next item is being typed.
  pty->write("5");
  ASSERT_TRUE(pty->waitForTextAt(18, 21, "5"));
  ASSERT_TRUE(pty->waitForTextAt(kAreaColumn, kRotatorRow, "Antenne: 11°                 ", 15s));
  EXPECT_EQ(pty->textAt(18, 21, 2), "5 ");
  EXPECT_TRUE(rotctldReaches(11.0)) << rotctld.log();
}

TEST_F(PositionTest, ARotctldThatGoesAwayIsANoticeAndTheContestGoesOn) {
  ASSERT_TRUE(rotctld.start()) << rotctld.log();
  ASSERT_NO_FATAL_FAILURE(startAtForm({{"TARVIK_ROTATOR", rotctld.setting()}, {"TARVIK_CALLS", ""}}));
  ASSERT_TRUE(pty->waitForTextAt(kAreaColumn, kRotatorRow, "Antenne: 0°"));
  rotctld.kill();
  ASSERT_TRUE(pty->waitForTextAt(8, kMessageRow, "Rotor abgeschaltet: "));
  EXPECT_TRUE(pty->textAt(8, kMessageRow, 71).find("(127.0.0.1:" + std::to_string(rotctld.port()) + ")") !=
              std::string::npos)
      << pty->dump();
  ASSERT_TRUE(pty->waitForTextAt(kAreaColumn, kRotatorRow, "Antenne: aus"));

  ASSERT_NO_FATAL_FAILURE(typeContact({"dl1abc", "DL1ABC", "59", "59001", "jn58td", "JN58TD"}, 1));
  pty->write(kF7);  // tries again: still nobody there
  ASSERT_TRUE(pty->waitForTextAt(8, kMessageRow, "Rotor abgeschaltet: keine Verbindung"));
  // Back on the same port: taken up within a few seconds without a key, and
  // the notice says so, not that it is still off.
  ASSERT_TRUE(rotctld.start()) << rotctld.log();
  ASSERT_TRUE(pty->waitForTextAt(8, kMessageRow, "Rotor wieder verbunden", 12s)) << pty->dump();
  ASSERT_TRUE(pty->waitForTextAt(kAreaColumn, kRotatorRow, "Antenne: 0°"));
  ASSERT_NO_FATAL_FAILURE(commit(2));
  const std::string log = readFile(dir / "juni.log");
  EXPECT_NE(log.find("DL1ABC"), std::string::npos) << log;
}

// JO64MM lies at 354 degrees, beyond a rotator that turns from 0 to 300: it
// stays on with its heading, the notice names its range, and the next bearing
// within it is turned to.
TEST_F(PositionTest, ABearingBeyondTheEndStopsIsANoticeAndTheRotatorStaysOn) {
  ASSERT_TRUE(rotctld.start("min_az=0,max_az=300")) << rotctld.log();
  ASSERT_NO_FATAL_FAILURE(startAtForm({{"TARVIK_ROTATOR", rotctld.setting()}, {"TARVIK_CALLS", ""}}));
  ASSERT_TRUE(pty->waitForTextAt(kAreaColumn, kRotatorRow, "Antenne: 0°"));
  ASSERT_NO_FATAL_FAILURE(enterItem("jo64mm", kLocatorRow, "JO64MM"));
  ASSERT_TRUE(pty->waitForTextAt(27, kBearingRow, "354°"));
  pty->write(kF7);
  ASSERT_TRUE(pty->waitForTextAt(8, kMessageRow, "Rotor erreicht 354° nicht (0-300°)")) << pty->dump();
  EXPECT_EQ(pty->textAt(kAreaColumn, kRotatorRow, 28), "Antenne: 0°                 ");
  ASSERT_NO_FATAL_FAILURE(enterItem("jo74am", kLocatorRow, "JO74AM"));
  pty->write(kF7);
  ASSERT_TRUE(pty->waitForTextAt(kAreaColumn, kRotatorRow, "Antenne: 11°                 ", 15s))
      << pty->dump();
  EXPECT_TRUE(rotctldReaches(11.0)) << rotctld.log();
}

TEST_F(PositionTest, TheEarlierLocatorComesInWithF2AndCallsAreOfferedFromTheThird) {
  writeHistory();
  ASSERT_NO_FATAL_FAILURE(startAtForm({{"TARVIK_CALLS", (dir / "calls.scp").string()}}));
  // The history is read in the background; a call of it shows when it is in.
  ASSERT_NO_FATAL_FAILURE(enterItem("dl1abc", kCallRow, "DL1ABC"));
  ASSERT_TRUE(pty->waitForTextAt(kAreaColumn, kEarlierRow, "früher JO50WS (mai, 1x)"));
  pty->write("ok");
  ASSERT_TRUE(pty->waitForTextAt(18, 21, "OK"));
  EXPECT_EQ(pty->textAt(kAreaColumn, kOffersRow, 28), std::string(28, ' '));  // two characters: none yet
  pty->write("1");
  ASSERT_TRUE(pty->waitForTextAt(kAreaColumn, kOffersRow, slots({" OK1XYZ", " OK1ABC"})));  // history first
  EXPECT_EQ(pty->textAt(kAreaColumn, kOffersRow + 1, 28), slots({" OK1DEF"}));
  pty->write("x");
  ASSERT_TRUE(pty->waitForTextAt(kAreaColumn, kOffersRow, slots({" OK1XYZ"})));
  pty->write("yz");
  ASSERT_TRUE(pty->waitForTextAt(kAreaColumn, kOffersRow, "»OK1XYZ"));  // the exact one marked
  pty->write(kF2);  // ends the call, then takes its earlier locator in
  ASSERT_TRUE(pty->waitForTextAt(27, kLocatorRow, "JN79AA"));
  EXPECT_EQ(pty->textAt(kAreaColumn, kEarlierRow, 23), "früher JN79AA (mai, 1x)");
  EXPECT_EQ(pty->textAt(27, kCallRow, 6), "OK1XYZ");
  EXPECT_NE(pty->textAt(27, 17, 5), "     ");  // the distance of the locator taken in
}

// A call file that is no list (a folder, /dev/zero, a FIFO nobody writes to)
// is named at the start and left out: the form answers, the earlier contests
// still count, and Alt+F10 or SIGTERM end the logger at once.
TEST_F(PositionTest, ACallFileThatIsNoListIsNamedAndHoldsUpNothing) {
  writeHistory();
  std::filesystem::create_directory(dir / "hamradio-files");
  ASSERT_EQ(::mkfifo((dir / "calls.fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string notice;
    bool bySignal;
  };
  const Case cases[] = {
      {"/dev/zero", "Rufzeichenliste ausgelassen (keine gewöhnliche Datei): /dev/zero", false},
      {"/dev/zero", "Rufzeichenliste ausgelassen (keine gewöhnliche Datei): /dev/zero", true},
      {(dir / "hamradio-files").string(), "Rufzeichenliste ausgelassen (ein Ordner): ", false},
      {(dir / "calls.fifo").string(), "Rufzeichenliste ausgelassen (keine gewöhnliche Datei): ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_NO_FATAL_FAILURE(startAtForm({{"TARVIK_CALLS", c.path}}));
    ASSERT_TRUE(pty->waitForTextAt(8, kMessageRow, c.notice)) << pty->dump();
    ASSERT_NO_FATAL_FAILURE(enterItem("dl1abc", kCallRow, "DL1ABC"));
    ASSERT_TRUE(pty->waitForTextAt(kAreaColumn, kEarlierRow, "früher JO50WS (mai, 1x)")) << pty->dump();
    const auto before = std::chrono::steady_clock::now();
    if (c.bySignal) {
      pty->signal(SIGTERM);
      EXPECT_EQ(pty->waitExit(), 128 + SIGTERM);
    } else {
      pty->write(keys::kAltF10);
      EXPECT_EQ(pty->waitExit(), 0);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, 20s);
    for (const char* file : {"juni.dat", "juni.log"}) std::filesystem::remove(dir / file);
  }
}

// The whole form with a rotator, earlier contests and a call file, as the
// terminal shows it; date and time are masked, they change.
TEST_F(PositionTest, TheFormWithAllOfIt) {
  writeHistory();
  ASSERT_TRUE(rotctld.start()) << rotctld.log();
  ASSERT_NO_FATAL_FAILURE(
      startAtForm({{"TARVIK_ROTATOR", rotctld.setting()}, {"TARVIK_CALLS", (dir / "calls.scp").string()}}));
  ASSERT_NO_FATAL_FAILURE(enterItem("dl1abc", kCallRow, "DL1ABC"));
  ASSERT_NO_FATAL_FAILURE(enterItem("jo74am", kLocatorRow, "JO74AM"));
  pty->write(kF7);
  ASSERT_TRUE(pty->waitForTextAt(kAreaColumn, kRotatorRow, "Antenne: 11°                 ", 15s));
  pty->write("ok1");
  ASSERT_TRUE(pty->waitForTextAt(kAreaColumn, kOffersRow, " OK1XYZ"));
  std::string screen;
  for (int row = 1; row <= 25; ++row)
    screen +=
        (row == 10 || row == 11 ? pty->textAt(1, row, 26) + std::string(12, '#') + pty->textAt(39, row, 42)
                                : pty->rowText(row)) +
        "\n";
  expectBytes("tests/e2e/golden/form_position.txt", screen);
}

}  // namespace
}  // namespace e2e
