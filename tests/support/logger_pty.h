// The logger end to end, for the end-to-end, fault and soak tests: one logger
// on an 80x25 pty in a scratch folder of its own, and the steps that take it
// from the title screen through the start-up dialog to the entry form. Every step waits for the
// screen to show what it answers; none sleeps. Positions are screen positions:
// the dialog and the entry form stand in the window from (2,2), so a place
// (c,r) of the form is (c+1,r+1) here.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/contest_writer.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vterm_pty.h"

namespace test_support {

using namespace std::chrono_literals;

inline constexpr std::string_view kTitlePrompt = " Bitte irgendeine Taste drücken... ";
inline constexpr std::string_view kNamePrompt = "   Name der Logdatei ---> ";
inline constexpr std::string_view kLocatorPrompt = "   Bitte den eigenen Locator eingeben ---> ";
inline constexpr std::string_view kCallPrompt = "   Bitte das eigene Rufzeichen angeben --> ";
inline constexpr std::string_view kGroupPrompt = "   Bitte die Wertungsgruppe eingeben ----> ";
inline constexpr std::string_view kPrinterQuestion = "   Soll die Druckerausgabe aktiviert sein (j/N) ? ";
inline constexpr std::string_view kUtQuestion = "   Soll MEZ in UT umgerechnet werden      (J/n) ? ";
inline constexpr std::string_view kInputLabel = "Eingabe : ";

// The screen rows of the entry form's items.
inline constexpr int kCallRow = 8, kSentRow = 13, kReceivedRow = 14, kLocatorRow = 16;

// The station file of a new contest JO62QM / DL1ABC / group b.
inline const std::string kNewStationFile =
    test_support::stationFile({.ownLocator = "JO62QM", .ownCall = "DL1ABC", .group = "b"}, 0);

// The built logger with `args`, run in `dir`, with TARVIK_PRINTER=file:<dir>/printer.out
// and TARVIK_SOUND=off unless `env` says otherwise.
inline SpawnOptions loggerOptions(const ScratchDir& dir, std::vector<std::string> args, const Env& env = {}) {
  SpawnOptions options;
  options.argv = {TARVIK_LOGGER};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.workDir = dir.path().string();
  options.env = {{"TARVIK_PRINTER", "file:" + (dir / "printer.out").string()}, {"TARVIK_SOUND", "off"}};
  options.env.insert(options.env.end(), env.begin(), env.end());
  return options;
}

// Names the cases of a table-driven test after their `name` field.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

class LoggerTest : public testing::Test {
 protected:
  void start(std::vector<std::string> args, const Env& env = {}) {
    pty = std::make_unique<VtermPty>(loggerOptions(dir, std::move(args), env));
  }

  void leaveTitle() {
    ASSERT_TRUE(pty->waitForTextAt(22, 23, kTitlePrompt));
    pty->write(" ");
  }

  // Waits for `prompt` and types `answer` and Enter.
  void answer(std::string_view prompt, std::string_view text) {
    ASSERT_TRUE(pty->waitForText(prompt));
    pty->write(text);
    pty->write(keys::kEnter);
  }

  void answerNewContest() {
    ASSERT_NO_FATAL_FAILURE(answer(kLocatorPrompt, "jo62qm"));
    ASSERT_NO_FATAL_FAILURE(answer(kCallPrompt, "dl1abc"));
    ASSERT_NO_FATAL_FAILURE(answer(kGroupPrompt, "b"));
  }

  // The printer and UT questions, each answered with one key.
  void answerSettings(std::string_view printerKey = "n", std::string_view utKey = "n") {
    ASSERT_TRUE(pty->waitForText(kPrinterQuestion));
    pty->write(printerKey);
    ASSERT_TRUE(pty->waitForText(kUtQuestion));
    pty->write(utKey);
  }

  void waitForForm() { ASSERT_TRUE(pty->waitForTextAt(8, 21, kInputLabel)); }

  // A new contest "juni" named on the command line, up to the entry form.
  void startAtForm(const Env& env = {}) {
    start({"juni"}, env);
    ASSERT_NO_FATAL_FAILURE(leaveTitle());
    ASSERT_NO_FATAL_FAILURE(answerNewContest());
    ASSERT_NO_FATAL_FAILURE(answerSettings());
    ASSERT_NO_FATAL_FAILURE(waitForForm());
  }

  // Types one item and Enter, and waits until it shows at the form's value
  // column in `row` (screen row).
  void enterItem(std::string_view item, int row, std::string_view shown) {
    pty->write(item);
    pty->write(keys::kEnter);
    ASSERT_TRUE(pty->waitForTextAt(27, row, shown));
  }

  // One contact as typed into the entry form and as the form shows it.
  struct Contact {
    const char* call;  // as typed
    const char* callShown;
    const char* report;  // sent report, typed
    const char* received;
    const char* locator;  // as typed, may be empty: the contact then has none
    const char* locatorShown;
  };

  // Types `c` as the contact with serial number `serial`, uncommitted; the
  // sent report shows with the serial after it.
  void typeContact(const Contact& c, int serial) {
    const std::string serialText = threeDigits(serial);
    ASSERT_NO_FATAL_FAILURE(enterItem(c.call, kCallRow, c.callShown));
    ASSERT_NO_FATAL_FAILURE(enterItem(c.report, kSentRow, c.report + serialText));
    ASSERT_NO_FATAL_FAILURE(enterItem(c.received, kReceivedRow, c.received));
    if (*c.locator != '\0') {
      ASSERT_NO_FATAL_FAILURE(enterItem(c.locator, kLocatorRow, c.locatorShown));
    }
  }

  // Commits the contact with F1 and waits for the serial number of the next.
  void commit(int nextSerial) {
    pty->write(keys::kF1);
    ASSERT_TRUE(pty->waitForTextAt(8, 22, "Laufende Nummer : " + threeDigits(nextSerial)));
  }

  // The evaluator's report on contest "juni" in the test's folder, without
  // printing, with the country file `countries` copied beside it.
  PipedResult evaluateContest(const std::filesystem::path& countries) {
    writeFile(dir / "laender.dat", readFile(countries));
    SpawnOptions options;
    options.argv = {TARVIK_EVALUATOR};
    options.workDir = dir.path().string();
    options.input = "juni\nn";
    return runPiped(options);
  }

  void expectTerminalRestored() {
    EXPECT_FALSE(pty->altScreen());
    EXPECT_TRUE(pty->cursorVisible());
  }

  ScratchDir dir{"e2e"};
  std::unique_ptr<VtermPty> pty;

 private:
  // A serial number as the form shows it.
  static std::string threeDigits(int serial) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", serial);
    return text;
  }
};

}  // namespace test_support
