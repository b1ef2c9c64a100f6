// The real logger inside a real GNU screen with its stock settings, which has
// neither background-colour erase nor the alternate screen: no blank shows in
// the terminal's default colours, and the way out leaves no frame behind, on
// the screen or in screen's scroll-back (where every clearing moves a page).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/logger_pty.h"

namespace e2e {

using namespace test_support;  // the shared test support as this folder's own
namespace {

struct ScreenCase {
  const char* name;
  std::string_view keys;  // the way out
  // Screen started inside tmux: the logger inherits tmux's TMUX as well.
  bool insideTmux = false;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

const ScreenCase kScreenCases[] = {
    {"AltF10", keys::kAltF10}, {"CtrlC", keys::kCtrlC}, {"AltF10InsideTmux", keys::kAltF10, true}};

class GnuScreenTest : public LoggerTest, public testing::WithParamInterface<ScreenCase> {
 protected:
  // GNU screen on the pty, running the logger and then a shell's next line.
  void startInScreen() {
    const std::string sockets = (dir / "screens").string();
    ASSERT_EQ(mkdir(sockets.c_str(), 0700), 0);
    SpawnOptions options = loggerOptions(dir, {});
    options.env.emplace_back("SCREENDIR", sockets);
    // A tmux server farther up than screen; init is an ancestor of every process.
    if (GetParam().insideTmux) options.env.emplace_back("TMUX", "/tmp/tmux-0/default,1,0");
    // No user settings, no login entry; the logger, then a mark and a wait.
    options.argv = {"/usr/bin/screen",
                    "-q",
                    "-ln",
                    "-c",
                    "/dev/null",
                    "-S",
                    "tarvik",
                    "sh",
                    "-c",
                    std::string(TARVIK_LOGGER) + " juni; echo ENDE; read x"};
    pty = std::make_unique<VtermPty>(options);
  }

  // Where a blank shows the terminal's default background, screen erased it.
  void expectNoDefaultBackground(const char* where) {
    int faults = 0;
    for (int row = 1; row <= 25 && faults < 3; ++row) {
      for (int column = 1; column <= 80 && faults < 3; ++column) {
        if (!pty->cell(column, row).background.isDefault) continue;
        ++faults;
        ADD_FAILURE() << where << ": the default background at " << column << "," << row << "\n"
                      << pty->dump();
      }
    }
  }
};

TEST_P(GnuScreenTest, ColouredBlanksShowAndTheWayOutLeavesTheScreenCleared) {
  if (std::system("test -x /usr/bin/screen") != 0) GTEST_SKIP() << "GNU screen is not installed";
  ASSERT_NO_FATAL_FAILURE(startInScreen());
  ASSERT_TRUE(pty->waitForTextAt(22, 23, kTitlePrompt));
  expectNoDefaultBackground("title screen");
  pty->write(" ");
  ASSERT_NO_FATAL_FAILURE(answerNewContest());
  ASSERT_NO_FATAL_FAILURE(answerSettings());
  ASSERT_NO_FATAL_FAILURE(waitForForm());
  expectNoDefaultBackground("entry form");

  pty->write(GetParam().keys);
  ASSERT_TRUE(pty->waitForText("ENDE"));
  EXPECT_EQ(pty->rowText(1), "ENDE" + std::string(76, ' ')) << pty->dump();
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(pty->rowText(row), std::string(80, ' ')) << pty->dump();
  EXPECT_EQ(pty->cursorRow(), 2);
  EXPECT_EQ(pty->cursorColumn(), 1);
  EXPECT_TRUE(pty->cell(1, 1).background.isDefault);
  // Screen's scroll-back and screen hold nothing but the mark: neither the
  // start-up probe's character nor the closing effect's last frame.
  const std::string copy = (dir / "hardcopy.txt").string();
  const std::string command = "SCREENDIR='" + (dir / "screens").string() +
                              "' /usr/bin/screen -S tarvik -X hardcopy -h '" + copy + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_TRUE(pty->waitFor([&] { return std::filesystem::exists(copy); }, "screen's hard copy"));
  pty->pump(100ms);  // written by the screen process, maybe not yet whole
  std::string text = readFile(copy);
  std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
  EXPECT_EQ(text, "ENDE") << readFile(copy);
  pty->write("\r");
  EXPECT_EQ(pty->waitExit(), 0);
  EXPECT_EQ(readFile(dir / "juni.dat"), kNewStationFile);
}

INSTANTIATE_TEST_SUITE_P(WaysOut, GnuScreenTest, testing::ValuesIn(kScreenCases), caseName<ScreenCase>);

}  // namespace
}  // namespace e2e
