// The real logger on an 80x25 pty while each file and printer operation fails
// in turn: the dialog of a new contest, the dialog of a resume that takes in a
// record a commit left behind and completes its cut-off line, and one commit
// of a contact (printer echo on; its printer is a file in the contest's
// folder). Each step of a run waits for the screen to show what it answers;
// a run that ends early simply stops answering. A failure at the commit does
// not end the logger: the message row says whether the contact is logged, F1
// again logs one that is not, and it is logged once. A failing printer does
// not end it either: it is switched off with its reason in the message row,
// or, when its last job fails at the end, the reason follows the restored
// terminal, and the status stays 0.
#include <gtest/gtest.h>

#include <signal.h>
#include <algorithm>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "tests/fault/fault_run.h"
#include "tests/support/contest_check.h"
#include "tests/support/contest_writer.h"
#include "tests/support/logger_pty.h"
#include "tests/support/record.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vterm_pty.h"

namespace fault {
namespace {

using namespace std::chrono_literals;
using test_support::VtermPty;
namespace keys = test_support::keys;

constexpr auto kStepTimeout = 10s;
constexpr std::string_view kNotLogged = "nicht geloggt: ";
constexpr int kCallRow = 8, kSentRow = 13, kReceivedRow = 14, kLocatorRow = 16;

const std::string kTitle = contest::kTitleLine + "\r\n";
// A contact committed before any locator was typed: the record ends before the
// locator column.
const std::string kRecord1 =
    test_support::record({.date = "15.06.2024", .time = "14:01", .call = "DL1ABC", .received = "59003"})
        .substr(0, contest::kRecord.locator.first - 1) +
    "\r\n";
// The record a commit cut short left behind, without its line end.
const std::string kRecord2 = test_support::record({.date = "15.06.2024",
                                                   .time = "14:05",
                                                   .call = "DK2XY",
                                                   .sent = "59002",
                                                   .received = "59011",
                                                   .locator = "JO62RN",
                                                   .points = "7"});

std::string stationFile(int count, int score) {
  return test_support::stationFile({.ownLocator = "JO62QM", .ownCall = "DL1ABC", .group = "b"}, count, score);
}

// One answer: the keys go out once the screen shows what `ready` waits for.
struct Step {
  std::string what;
  std::function<bool(const VtermPty&)> ready;
  std::string keys;
  bool marks = false;  // the part under test begins with these keys
  // Where set, the keys as the screen decides them; the screen is kept as
  // what the run told.
  std::function<std::string(const VtermPty&)> answer = {};
  bool endsCommit = false;  // the commit is over once this shows
};

Step onText(std::string_view text, std::string keys) {
  std::string wanted(text);
  return {wanted, [wanted](const VtermPty& p) { return p.screenContains(wanted); }, std::move(keys)};
}

Step onTextAt(int column, int row, std::string_view text, std::string keys) {
  std::string wanted(text);
  // Cells, not bytes: every character but a UTF-8 continuation byte.
  const int length = static_cast<int>(
      std::count_if(wanted.begin(), wanted.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  return {wanted, [=](const VtermPty& p) { return p.textAt(column, row, length) == wanted; },
          std::move(keys)};
}

std::vector<Step> dialogSteps(bool newContest) {
  std::vector<Step> steps = {onTextAt(22, 23, test_support::kTitlePrompt, " ")};
  if (newContest) {
    steps.push_back(onText(test_support::kLocatorPrompt, "jo62qm\r"));
    steps.push_back(onText(test_support::kCallPrompt, "dl1abc\r"));
    steps.push_back(onText(test_support::kGroupPrompt, "b\r"));
  }
  steps.push_back(onText(test_support::kPrinterQuestion, "j"));
  steps.push_back(onText(test_support::kUtQuestion, "n"));
  return steps;
}

Step quitAtForm() { return onTextAt(8, 21, test_support::kInputLabel, std::string(keys::kAltF10)); }

// Resumed at serial 3: one contact typed item by item and committed.
std::vector<Step> commitSteps() {
  std::vector<Step> steps = dialogSteps(false);
  steps.push_back(onTextAt(8, 21, test_support::kInputLabel, "dl1xyz\r"));
  steps.push_back(onTextAt(27, kCallRow, "DL1XYZ", "59\r"));
  steps.push_back(onTextAt(27, kSentRow, "59003", "59011\r"));
  steps.push_back(onTextAt(27, kReceivedRow, "59011", "jo62rm\r"));
  steps.push_back(onTextAt(27, kLocatorRow, "JO62RM", std::string(keys::kF1)));
  steps.back().marks = true;
  // Nothing logged: the contact stays on the form, and F1 again logs it.
  Step result{"the contact logged or kept",
              [](const VtermPty& p) {
                return p.textAt(8, 22, 21) == "Laufende Nummer : 004" || p.screenContains(kNotLogged);
              },
              ""};
  result.answer = [](const VtermPty& p) {
    return p.screenContains(kNotLogged) ? std::string(keys::kF1) : "";
  };
  steps.push_back(result);
  steps.push_back(onTextAt(8, 22, "Laufende Nummer : 004", std::string(keys::kAltF10)));
  steps.back().endsCommit = true;
  return steps;
}

// The whole screen as one text: a message wrapped at the edge reads on.
std::string screenText(const VtermPty& pty) {
  std::string text;
  for (int row = 1; row <= pty.rows(); ++row) text += pty.rowText(row);
  return text;
}

struct Scene {
  const char* name;
  std::function<void(const test_support::ScratchDir&)> prepare;
  std::function<std::vector<Step>()> steps;
};

// Answers the steps in order until the logger ends; a step whose screen does
// not come while the logger runs on is a hang or a screen nobody expected.
void drive(VtermPty& pty, const std::vector<Step>& steps, const fs::path& trace, Outcome& outcome,
           std::string& told) {
  for (const Step& step : steps) {
    testing::AssertionResult shown = pty.waitFor([&] { return step.ready(pty); }, step.what, kStepTimeout);
    if (!shown) {
      outcome.status = pty.waitExit(2s);
      if (outcome.status == -1) outcome.driverError = shown.message();
      return;
    }
    if (step.marks) outcome.marked = static_cast<long>(readTrace(trace, outcome.folder).size());
    if (step.endsCommit) outcome.survivable = static_cast<long>(readTrace(trace, outcome.folder).size());
    if (step.answer) told += screenText(pty);
    pty.write(step.answer ? step.answer(pty) : step.keys);
  }
  outcome.status = pty.waitExit(kStepTimeout);
  if (outcome.status == -1) outcome.driverError = "the logger did not end:\n" + pty.dump();
}

constexpr std::string_view kPrinterFile = "printer.out";
constexpr std::string_view kPrinterNotice = "Drucker abgeschaltet: ";

// The scene in a folder of its own, or in `in` as an earlier run left it.
Outcome runLogger(const Scene& scene, const Injection& injection,
                  const test_support::ScratchDir* in = nullptr) {
  test_support::ScratchDir own, traceDir;
  const test_support::ScratchDir& dir = in != nullptr ? *in : own;
  if (in == nullptr) scene.prepare(dir);
  Outcome outcome;
  outcome.folder = fs::canonical(dir.path());
  outcome.before = snapshot(dir.path());
  const fs::path trace = traceDir / "trace";
  const bool printerFails = injection.path == kPrinterFile;
  std::vector<Step> steps = scene.steps();
  // The printer's thread opens its file on its own time: the part under test
  // begins once it has, so every run counts the same operations before it.
  for (Step& step : steps) {
    if (!step.marks) continue;
    step.ready = [ready = step.ready, printer = dir / kPrinterFile](const VtermPty& p) {
      return ready(p) && fs::exists(printer);
    };
  }
  std::string notice;
  if (printerFails && injection.op != "close") {
    // Opening or writing fails during the contest: the notice comes before
    // the program is ended.
    Step ending = steps.back();
    steps.back() = {"the printer's notice",
                    [&notice](const VtermPty& p) {
                      notice = screenText(p);
                      return p.screenContains(kPrinterNotice);
                    },
                    ""};
    steps.push_back(ending);
  }
  {
    // No call file, and the folder's listing for earlier contests (libstdc++
    // opens it with openat) not counted: both go on beside the dialog and the
    // printer's thread, and would move the operations' numbers between runs.
    test_support::Env env = faultEnv(dir, trace, injection);
    env.emplace_back("TARVIK_CALLS", "");
    env.emplace_back("TARVIK_FAULT_UNCOUNTED", "openat openat64 __openat_2 __openat64_2");
    VtermPty pty(test_support::loggerOptions(dir, {"juni"}, env));
    std::string told;
    drive(pty, steps, trace, outcome, told);
    outcome.terminalRestored = !pty.altScreen() && pty.cursorVisible();
    outcome.message = told + notice + screenText(pty);
    if (outcome.status == 0 && !printerFails) outcome.message = told;
  }
  outcome.after = snapshot(dir.path());
  outcome.trace = readTrace(trace, outcome.folder);
  return outcome;
}

const Scene kScenes[] = {
    {"NewContest", [](const test_support::ScratchDir&) {},
     [] {
       std::vector<Step> steps = dialogSteps(true);
       steps.push_back(quitAtForm());
       return steps;
     }},
    // A commit cut short: the log holds a record the station file does not
    // count, its line without the line end.
    {"Resume",
     [](const test_support::ScratchDir& dir) {
       test_support::writeFile(dir / "juni.log", kTitle + kRecord1 + kRecord2);
       test_support::writeFile(dir / "juni.dat", stationFile(1, 0));
     },
     [] {
       std::vector<Step> steps = dialogSteps(false);
       steps.push_back(quitAtForm());
       return steps;
     }},
    {"Commit",
     [](const test_support::ScratchDir& dir) {
       test_support::writeFile(dir / "juni.log", kTitle + kRecord1 + kRecord2 + "\r\n");
       test_support::writeFile(dir / "juni.dat", stationFile(2, 7));
     },
     commitSteps},
};

// A crash between linking a new station file into place and removing its
// temporary name leaves that name as a second name of the station file. The
// next commit's replace writes a temporary file of its own, never through
// that name: a failed write would otherwise leave the station file cut to
// nothing.
TEST(LoggerFaultAfterCrash, ACommitNeverWritesThroughALeftOverSecondName) {
  const Scene& commit = kScenes[2];
  const Scene afterCrash{"AfterCrash",
                         [](const test_support::ScratchDir& dir) {
                           kScenes[2].prepare(dir);
                           fs::create_hard_link(dir / "juni.dat", dir / "juni.dat.tmp");
                         },
                         commit.steps};
  const Outcome clean = runLogger(afterCrash, Injection{});
  ASSERT_EQ(clean.status, 0) << clean.driverError << clean.message;
  // The trace names every temporary file of the station file juni.dat.tmp.
  auto write = std::find_if(clean.trace.begin() + clean.marked, clean.trace.end(),
                            [](const TraceEntry& e) { return e.op == "write" && e.path == "juni.dat.tmp"; });
  ASSERT_NE(write, clean.trace.end());
  const Outcome run = runLogger(afterCrash, Injection{write->number, EIO, write->op, write->path});
  // The contact is logged, and the station file written again at the end.
  EXPECT_EQ(run.status, 0) << run.driverError << run.message;
  EXPECT_EQ(run.after.at("juni.dat"), clean.after.at("juni.dat"));
  EXPECT_EQ(run.after.at("juni.dat.tmp"), run.before.at("juni.dat.tmp"));
}

// A logger killed in the middle of a commit, at each of its file operations
// in turn, leaves temporary files; the next start removes them, and the
// contest resumes with every contact.
TEST(LoggerKilledInACommit, TheNextStartLeavesNoTemporaryFile) {
  const Scene& commit = kScenes[2];
  const Scene resume{"ResumeAfterKill", [](const test_support::ScratchDir&) {},
                     [] {
                       std::vector<Step> steps = dialogSteps(false);
                       steps.push_back(quitAtForm());
                       return steps;
                     }};
  const Outcome clean = runLogger(commit, Injection{});
  ASSERT_EQ(clean.status, 0) << clean.driverError << clean.message;
  int left = 0;
  for (long n = clean.marked + 1; n <= static_cast<long>(clean.trace.size()); ++n) {
    const TraceEntry& planned = clean.trace[static_cast<std::size_t>(n - 1)];
    SCOPED_TRACE("killed at operation " + std::to_string(n) + ": " + planned.op + " " + planned.path);
    test_support::ScratchDir dir;
    commit.prepare(dir);
    const Outcome killed = runLogger(commit, Injection{n, 0, planned.op, planned.path, true}, &dir);
    ASSERT_EQ(killed.status, 128 + SIGKILL) << killed.driverError << killed.message;
    left += static_cast<int>(temporaryFiles(dir.path()).size());
    const Outcome next = runLogger(resume, Injection{}, &dir);
    EXPECT_EQ(next.status, 0) << next.driverError << next.message;
    EXPECT_EQ(temporaryFiles(dir.path()), std::vector<std::string>{});
    EXPECT_TRUE(next.after.contains("juni.dat") && next.after.contains("juni.log"));
  }
  // Some kills come while a temporary file stands.
  EXPECT_GT(left, 0);
}

// A file system that cannot lock (some network shares): the logger says so
// once and goes on, for a new contest as for a resume, and commits.
TEST(LoggerWithoutLocks, SaysSoOnceAndGoesOn) {
  constexpr std::string_view kWarning = "Das Dateisystem kann keine Dateien sperren.";
  for (int err : {ENOLCK, EOPNOTSUPP, EINVAL, ENOSYS}) {
    for (bool newContest : {true, false}) {
      SCOPED_TRACE(std::to_string(err) + (newContest ? " new contest" : " resume"));
      test_support::ScratchDir dir, traceDir;
      if (!newContest) kScenes[2].prepare(dir);
      test_support::Env env = faultEnv(dir, traceDir / "trace", Injection{});
      env.push_back({"TARVIK_FAULT_FLOCK_ERRNO", std::to_string(err)});
      VtermPty pty(test_support::loggerOptions(dir, {"juni"}, env));
      std::vector<Step> steps = dialogSteps(newContest);
      steps.insert(steps.end() - 2, onText(kWarning, ""));
      steps.push_back(onTextAt(8, 21, test_support::kInputLabel, "dl1xyz\r"));
      steps.push_back(onTextAt(27, kCallRow, "DL1XYZ", std::string(keys::kF1)));
      steps.push_back(onTextAt(8, 22, std::string("Laufende Nummer : ") + (newContest ? "002" : "004"),
                               std::string(keys::kAltF10)));
      Outcome outcome;
      outcome.folder = fs::canonical(dir.path());
      std::string told;
      drive(pty, steps, traceDir / "trace", outcome, told);
      EXPECT_EQ(outcome.status, 0) << outcome.driverError << screenText(pty);
      EXPECT_TRUE(test_support::readFile(dir / "juni.dat")
                      .starts_with(newContest ? "JO62QM\r\n1\r\n" : "JO62QM\r\n3\r\n"));
      EXPECT_NE(test_support::readFile(dir / "juni.log").find("DL1XYZ"), std::string::npos);
    }
  }
}

struct LoggerCase {
  const Scene* scene;
  int err;
};

class LoggerFaultTest : public testing::TestWithParam<LoggerCase> {};

// A run the logger outlived leaves the contact logged once, as in the clean
// run, and files that the next start reads without taking anything in.
void expectLoggedOnce(const Outcome& run, const Outcome& clean) {
  if (run.status != 0 || !run.after.contains("juni.log")) return;
  EXPECT_EQ(test_support::logRecords(run.after.at("juni.log")).size(),
            test_support::logRecords(clean.after.at("juni.log")).size());
  test_support::ScratchDir next;
  for (const char* name : {"juni.dat", "juni.log"}) test_support::writeFile(next / name, run.after.at(name));
  EXPECT_TRUE(test_support::contestFilesConsistent(next.path(), "juni"));
}

TEST_P(LoggerFaultTest, EveryFailedOperationIsToldAndTheTerminalComesBack) {
  const LoggerCase c = GetParam();
  failEachOperation([&c](const Injection& injection) { return runLogger(*c.scene, injection); }, c.err,
                    [](const TraceEntry& e) { return e.path == kPrinterFile; }, expectLoggedOnce);
}

std::vector<LoggerCase> allCases() {
  std::vector<LoggerCase> cases;
  for (const Scene& scene : kScenes) {
    for (int err : {ENOSPC, EIO, EACCES}) cases.push_back({&scene, err});
  }
  return cases;
}

std::string loggerCaseName(const testing::TestParamInfo<LoggerCase>& param) {
  return std::string(param.param.scene->name) + errnoName(param.param.err);
}

void PrintTo(const LoggerCase& c, std::ostream* os) { *os << c.scene->name << " " << errnoName(c.err); }

INSTANTIATE_TEST_SUITE_P(Scenes, LoggerFaultTest, testing::ValuesIn(allCases()), loggerCaseName);

}  // namespace
}  // namespace fault
