// The real logger under an English locale on its pty: the title screen, the
// dialog, the form and the message row in English, the contest files as in
// German (the log's title line and the station file are data).
#include <gtest/gtest.h>

#include "contest/log_reader.h"
#include "contest/log_record.h"
#include "contest/scoring.h"
#include "tests/support/english_messages.h"
#include "tests/support/logger_pty.h"

namespace e2e {

using namespace test_support;  // the shared test support as this folder's own
namespace {

class EnglishLoggerTest : public LoggerTest {};

TEST_F(EnglishLoggerTest, AnEnglishLocaleShowsEveryScreenInEnglish) {
  start({"june"}, kEnglishEnv);
  ASSERT_TRUE(pty->waitForTextAt(22, 23, " Please press a key to continue... ")) << pty->dump();
  pty->write(" ");
  ASSERT_NO_FATAL_FAILURE(answer("   Please enter your own locator --------> ", "jo62qm"));
  ASSERT_NO_FATAL_FAILURE(answer("   Please enter your own callsign -------> ", "dl1abc"));
  ASSERT_NO_FATAL_FAILURE(answer("   Please enter the scoring group -------> ", "b"));
  ASSERT_TRUE(pty->waitForText("   Print each contact as it is logged     (y/N) ? "));
  pty->write("n");
  ASSERT_TRUE(pty->waitForText("   Convert local time to UT               (Y/n) ? "));
  pty->write("n");
  ASSERT_TRUE(pty->waitForTextAt(8, 21, "Input   : ")) << pty->dump();
  EXPECT_EQ(pty->textAt(4, 8, 21), "    Call ...........:");
  EXPECT_EQ(pty->textAt(4, 17, 21), "    Distance (km) ..:");
  EXPECT_EQ(pty->textAt(3, 25, 31), "F1 = Log   F5 = Printer on/off ");

  ASSERT_NO_FATAL_FAILURE(enterItem("dl1xyz", kCallRow, "DL1XYZ"));
  ASSERT_NO_FATAL_FAILURE(enterItem("jo50ws", kLocatorRow, "JO50WS"));
  pty->write(keys::kF1);
  ASSERT_TRUE(pty->waitForTextAt(8, 22, "Next serial no. : 002")) << pty->dump();
  pty->write("jo1abc");
  pty->write(keys::kEnter);
  ASSERT_TRUE(pty->waitForTextAt(8, 23, "Not a locator \"JO1ABC\": character 4 must be 0-9.")) << pty->dump();

  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(), 0);
  expectTerminalRestored();
  // The files are the ones a German run writes: its record's points counted.
  const std::vector<std::string> records = contest::readLogFile((dir / "june.log").string()).records;
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(readFile(dir / "june.log").starts_with(contest::kTitleLine + "\r\n"));
  EXPECT_EQ(readFile(dir / "june.dat"),
            stationFile({.ownLocator = "JO62QM", .ownCall = "DL1ABC", .group = "b"}, 1,
                        contest::recordPoints(records[0]).value_or(0)));
}

// --help in English: the logger's own lines and the option lines.
TEST_F(EnglishLoggerTest, TheHelpInEnglish) {
  SpawnOptions options = loggerOptions(dir, {"--help"}, kEnglishEnv);
  options.term = "";
  const PipedResult help = runPiped(options);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("\nKeys: Enter or Esc ends an item, F1 logs the contact"), std::string::npos)
      << help.out;
  EXPECT_NE(help.out.find("  --           what follows is no option"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("Tasten"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace e2e
