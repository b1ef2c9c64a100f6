// The built logger in a detached tmux session of 80x25, driven as a person
// would drive it: keys by send-keys, the screen by capture-pane. One contact
// from the title screen to Alt+F10, then the contest files and the printer
// file byte for byte. The tmux server has a socket of its own and is killed
// at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <sstream>
#include <thread>

#include "tests/support/contest_writer.h"
#include "tests/support/scratch_dir.h"
#include "units/text/cp437.h"

namespace e2e {
namespace {

using test_support::readFile;
using test_support::ScratchDir;

std::string shellQuote(std::string_view s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command; its standard output.
std::string runShell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

class TmuxSession {
 public:
  explicit TmuxSession(const std::string& command)
      : tmux_("tmux -L tarvik-test-" + std::to_string(getpid()) + " -f /dev/null") {
    runShell(tmux_ + " new-session -d -x 80 -y 25 " + shellQuote(command) + " \\; set -sg escape-time 25");
  }
  ~TmuxSession() { runShell(tmux_ + " kill-server 2>/dev/null"); }

  std::string capture(bool escapes = false) {
    return runShell(tmux_ + " capture-pane -p" + (escapes ? " -e" : "") + " 2>/dev/null");
  }
  // One line of the pane, counted from 1.
  std::string line(int row, bool escapes = false) {
    std::istringstream in(capture(escapes));
    std::string text;
    for (int r = 0; r < row && std::getline(in, text); ++r) {
    }
    return text;
  }
  void keys(const std::string& names) { runShell(tmux_ + " send-keys " + names); }
  void type(std::string_view text) { runShell(tmux_ + " send-keys -l " + shellQuote(text)); }

  // Polls the pane until it shows `text`.
  testing::AssertionResult waitFor(std::string_view text) {
    std::string screen;
    for (int i = 0; i < 100; ++i) {
      screen = capture();
      if (screen.find(text) != std::string::npos) return testing::AssertionSuccess();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return testing::AssertionFailure() << "waiting for \"" << text << "\":\n" << screen;
  }

 private:
  std::string tmux_;
};

// The SGR parameters set right before `text` in a line captured with -e.
std::set<int> sgrBefore(const std::string& line, std::string_view text) {
  std::set<int> params;
  std::size_t end = line.find(text);
  while (end != std::string::npos && end >= 3 && line[end - 1] == 'm') {
    std::size_t start = line.rfind("\x1b[", end - 1);
    if (start == std::string::npos) break;
    std::istringstream in(line.substr(start + 2, end - 1 - start - 2));
    for (std::string p; std::getline(in, p, ';');) params.insert(p.empty() ? 0 : std::stoi(p));
    end = start;
  }
  return params;
}

std::string localNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%d.%m.%Y  %H:%M   ", &tm);
  return text;
}

// From the title screen through the dialog of a new contest to the entry form.
void answerDialog(TmuxSession& tmux) {
  tmux.keys("Enter");
  const std::pair<const char*, const char*> answers[] = {
      {"Bitte den eigenen Locator eingeben ---> ", "jo62qm"},
      {"Bitte das eigene Rufzeichen angeben --> ", "dl1abc"},
      {"Bitte die Wertungsgruppe eingeben ----> ", "b"},
  };
  for (const auto& [prompt, text] : answers) {
    ASSERT_TRUE(tmux.waitFor(prompt));
    tmux.type(text);
    tmux.keys("Enter");
  }
  ASSERT_TRUE(tmux.waitFor("(j/N) ? "));
  tmux.type("n");
  ASSERT_TRUE(tmux.waitFor("(J/n) ? "));
  tmux.type("n");
}

TEST(TmuxSmoke, LogsOneContactAndLeavesExactFiles) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  ScratchDir dir{"tmux"};
  const std::string d = dir.path().string();
  TmuxSession tmux("cd " + shellQuote(d) + " && env -u COLORTERM TARVIK_SOUND=off TARVIK_PRINTER=file:" +
                   shellQuote(d + "/printer.out") + " " + TARVIK_LOGGER + " juni; echo $? > status");

  ASSERT_TRUE(tmux.waitFor("Bitte irgendeine Taste"));
  // tmux announces 256 colours: black (16) on light grey (248), blinking (5).
  EXPECT_EQ(sgrBefore(tmux.line(23, true), " Bitte irgendeine"), (std::set<int>{5, 16, 38, 48, 248}))
      << tmux.line(23, true);
  ASSERT_NO_FATAL_FAILURE(answerDialog(tmux));
  ASSERT_TRUE(tmux.waitFor("Eingabe : "));
  EXPECT_EQ(units::utf8ToCp437(tmux.line(8)).substr(3, 21), "    Call ...........:");  // column 4
  EXPECT_TRUE(tmux.line(25).starts_with("  F1 = Loggen   F5 = Drucker ein/aus   ALT+F10 = Programmende"));
  EXPECT_EQ(sgrBefore(tmux.line(25, true), "F1"), (std::set<int>{5, 38, 231}));  // white

  // Esc ends an item like Enter, another callsign replaces the first.
  tmux.type("dk0ab");
  tmux.keys("Escape");
  ASSERT_TRUE(tmux.waitFor(":  DK0AB"));
  for (const char* item : {"g4xyz", "59", "59003", "jn58td"}) {
    tmux.type(item);
    tmux.keys("Enter");
  }
  ASSERT_TRUE(tmux.waitFor(":  502"));
  ASSERT_TRUE(tmux.waitFor(":  G4XYZ"));
  tmux.keys("F5");
  ASSERT_TRUE(tmux.waitFor("Druckerausgabe ist aktiviert."));

  const std::string before = localNow();
  tmux.keys("F1");
  ASSERT_TRUE(tmux.waitFor("Laufende Nummer : 002"));
  const std::string after = localNow();
  EXPECT_TRUE(tmux.waitFor("Punkte bisher : 502"));
  tmux.keys("M-F10");
  for (int i = 0; i < 100 && !readFile(dir / "status").ends_with("\n"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(readFile(dir / "status"), "0\n");

  EXPECT_EQ(readFile(dir / "juni.dat"),
            test_support::stationFile({.ownLocator = "JO62QM", .ownCall = "DL1ABC", .group = "b"}, 1, 502));
  const std::string fields = "G4XYZ            59001   59003   JN58TD     502\r\n";
  const std::string log = readFile(dir / "juni.log");
  const std::string title = log.substr(0, log.find("\r\n") + 2);
  EXPECT_TRUE(title.starts_with("Tarvik V3.2")) << log;
  EXPECT_TRUE(log == title + before + fields || log == title + after + fields) << log;
  EXPECT_EQ(readFile(dir / "printer.out"), log.substr(title.size()));
}

}  // namespace
}  // namespace e2e
