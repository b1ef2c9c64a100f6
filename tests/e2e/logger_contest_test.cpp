// A whole contest typed into the real logger: ten contacts with a commit
// before any locator, a duplicate with /P, locators with "L:" and a callsign
// forced with "C:". The files are compared byte for byte, the date and time
// columns aside, and the evaluator's totals on them are checked against the
// score the logger showed.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "tests/support/contest_writer.h"
#include "tests/support/logger_pty.h"

namespace e2e {

using namespace test_support;  // the shared test support as this folder's own
namespace {

using ContestTest = LoggerTest;

TEST_F(ContestTest, TenContactsReachTheFilesExactly) {
  ASSERT_NO_FATAL_FAILURE(startAtForm());
  const Contact contacts[] = {
      {"dl1aaa", "DL1AAA", "59", "59001", "", ""},  // committed before any locator
      {"ok1bbb", "OK1BBB", "599", "599002", "jo62qn", "JO62QN"},
      {"sp1ccc", "SP1CCC", "59", "59003", "l:jo62rm", "JO62RM"},
      {"dl1aaa/p", "DL1AAA/P", "59", "59004", "jn58td", "JN58TD"},  // a duplicate of the first
      {"g4ddd", "G4DDD", "59", "59005", "io91wm", "IO91WM"},
      {"oe1eee", "OE1EEE", "59", "59006", "jo62qm", "JO62QM"},
      {"pa1fff", "PA1FFF", "57", "57007", "", ""},  // no locator: a commit empties the contact
      {"c:jo1ggg", "JO1GGG", "59", "59008", "l:jn58td", "JN58TD"},
      {"dk2hhh", "DK2HHH", "59", "59009", "jo62qn", "JO62QN"},
      {"on4iii", "ON4III", "59", "59010", "io91wm", "IO91WM"},
  };
  for (int i = 0; i < 10; ++i) {
    ASSERT_NO_FATAL_FAILURE(typeContact(contacts[i], i + 1));
    if (i == 3) {
      // The earlier record in light red where the last one stands, the call
      // blinking in light red.
      ASSERT_TRUE(pty->waitForTextAt(27, 3, "DL1AAA           59001   59001      "));
      EXPECT_EQ(pty->textAt(60, 3, 20), std::string(20, ' '))
          << pty->dump();                                               // nothing left of the last record
      EXPECT_EQ(pty->cell(7, 3).foreground.index, 203) << pty->dump();  // of the 256 colours
      EXPECT_TRUE(pty->cell(27, kCallRow).blink);
      EXPECT_EQ(pty->cell(27, kCallRow).foreground.index, 203);
      EXPECT_FALSE(pty->cell(27, kSentRow).blink);
    }
    ASSERT_NO_FATAL_FAILURE(commit(i + 2));
  }
  ASSERT_TRUE(pty->waitForTextAt(41, 22, "Punkte bisher : 2377"));
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(), 0);

  const char* tails[] = {
      "DL1AAA           59001   59001   ",
      "OK1BBB           599002  599002  JO62QN       5",
      "SP1CCC           59003   59003   JO62RM       6",
      "DL1AAA/P         59004   59004   JN58TD     502   *",
      "G4DDD            59005   59005   IO91WM     929",
      "OE1EEE           59006   59006   JO62QM       1",
      "PA1FFF           57007   57007   ",
      "JO1GGG           59008   59008   JN58TD     502",
      "DK2HHH           59009   59009   JO62QN       5",
      "ON4III           59010   59010   IO91WM     929",
  };
  std::istringstream log(readFile(dir / "juni.log"));
  std::string line;
  std::getline(log, line);
  EXPECT_EQ(line.rfind("Tarvik V3.2", 0), 0u);
  const std::regex stamp(R"(\d\d\.\d\d\.\d{4}  \d\d:\d\d   )");
  for (const char* tail : tails) {
    ASSERT_TRUE(std::getline(log, line));
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    EXPECT_TRUE(std::regex_match(line.substr(0, 20), stamp)) << line;
    EXPECT_EQ(line.substr(20), tail);
  }
  EXPECT_FALSE(std::getline(log, line));
  EXPECT_EQ(readFile(dir / "juni.dat"),
            test_support::stationFile({.ownLocator = "JO62QM", .ownCall = "DL1ABC", .group = "b"}, 10, 2377));

  // The evaluator on the same files: the logger's score plus the duplicate's
  // 502 points, eight scored contacts and the two committed without points.
  PipedResult report = evaluateContest(std::filesystem::path(TARVIK_SOURCE_DIR) / "data" / "laender.dat");
  ASSERT_EQ(report.status, 0) << report.err;
  EXPECT_NE(report.out.find("   Gesamtpunkte         : 2879 in 8 gewerteten QSOs\n"), std::string::npos)
      << report.out;
  EXPECT_NE(report.out.find("(2 laufende Nummer(n) nicht vergeben)"), std::string::npos);
  EXPECT_NE(report.out.find("   weitestes QSO        : 929 km\n"), std::string::npos);
}

}  // namespace
}  // namespace e2e
