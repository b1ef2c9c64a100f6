// The real logger ended from outside at every stage of a run: SIGTERM, SIGHUP,
// the terminal going away (the pty's master closed) and Ctrl+C, during the
// title screen, the opening effect, the start-up dialog, typing at the entry
// form, a commit (just after F1 and during its beep) and the closing effect.
// Each way ends with its status and the terminal put back, and the files,
// where there are any yet, resume and count what was committed: a contact
// whose F1 was taken among it. The waits within a stage are drawn from a
// seed printed by each test; TARVIK_SIGNAL_SEED repeats a run.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <thread>

#include "tests/support/contest_check.h"
#include "tests/support/logger_pty.h"

namespace e2e {

using namespace test_support;  // the shared test support as this folder's own
namespace {

enum class Way { SigTerm, SigHup, HangUp, CtrlC, Kill };
enum class Moment { TitleScreen, OpeningEffect, Dialog, Typing, CommitStart, CommitBeep, ClosingEffect };

struct SignalEnding {
  const char* name;
  Way way;
  int status;
};
const SignalEnding kEndings[] = {
    {"SigTerm", Way::SigTerm, 128 + SIGTERM},
    {"SigHup", Way::SigHup, 128 + SIGHUP},
    {"HangUp", Way::HangUp, 128 + SIGHUP},
    {"CtrlC", Way::CtrlC, 0},
};

struct Stage {
  const char* name;
  Moment moment;
};
const Stage kStages[] = {
    {"TitleScreen", Moment::TitleScreen},
    {"OpeningEffect", Moment::OpeningEffect},
    {"Dialog", Moment::Dialog},
    {"Typing", Moment::Typing},
    {"CommitStart", Moment::CommitStart},
    {"CommitBeep", Moment::CommitBeep},
    {"ClosingEffect", Moment::ClosingEffect},
};

// The opening and closing effects take ten steps of 12 ms; the beep 600 ms.
constexpr int kEffectMs = 120, kBeepMs = 600;
// F1 is read well within this; a signal before it would find no commit.
constexpr int kCommitTakenMs = 50;
constexpr int kNoFiles = -1;

std::uint32_t baseSeed() {
  if (const char* s = std::getenv("TARVIK_SIGNAL_SEED"))
    return static_cast<std::uint32_t>(std::strtoul(s, nullptr, 10));
  return std::random_device{}();
}

// Ends the logger on `pty` the given way.
void endLogger(VtermPty& pty, Way way) {
  switch (way) {
    case Way::SigTerm:
      pty.signal(SIGTERM);
      break;
    case Way::SigHup:
      pty.signal(SIGHUP);
      break;
    case Way::HangUp:
      pty.hangUp();
      break;
    case Way::CtrlC:
      pty.write(keys::kCtrlC);
      break;
    case Way::Kill:
      pty.signal(SIGKILL);
      break;
  }
}

using SignalCase = std::tuple<SignalEnding, Stage>;

class SignalTest : public LoggerTest, public testing::WithParamInterface<SignalCase> {
 protected:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
  void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  // One whole contact typed and committed; `serial` is its number. Every field
  // gets a value, so the record has all its columns and its points stand where
  // the files' readers take them.
  void commitContact(int serial) {
    const std::string call = "dl" + std::to_string(serial) + "abc";
    const std::string serialText = (serial < 10 ? "00" : "0") + std::to_string(serial);
    ASSERT_NO_FATAL_FAILURE(enterItem(call, 8, "DL" + std::to_string(serial) + "ABC"));
    ASSERT_NO_FATAL_FAILURE(enterItem("59", 13, "59" + serialText));
    ASSERT_NO_FATAL_FAILURE(enterItem("57" + serialText, 14, "57" + serialText));
    ASSERT_NO_FATAL_FAILURE(enterItem("jn58td", 16, "JN58TD"));
    pty->write(keys::kF1);
    const int next = serial + 1;
    ASSERT_TRUE(pty->waitForTextAt(
        8, 22, "Laufende Nummer : " + std::string(next < 10 ? "00" : "0") + std::to_string(next)));
  }

  // At the form with 0 or 1 contacts committed; returns how many.
  int formWithContacts() {
    startAtForm();
    if (HasFatalFailure()) return 0;
    const int contacts = pick(0, 1);
    for (int k = 1; k <= contacts; ++k) commitContact(k);
    return contacts;
  }

  // Brings the logger to `moment`; returns the contacts that are in its files
  // by then, or kNoFiles when it has made none yet.
  int reach(Moment moment) {
    switch (moment) {
      case Moment::TitleScreen:
        return reachTitleScreen();
      case Moment::OpeningEffect:
        return reachOpeningEffect();
      case Moment::Dialog:
        return reachDialog();
      case Moment::Typing:
        return reachTyping();
      case Moment::CommitStart:
        return reachCommit(kCommitTakenMs, 150);
      case Moment::CommitBeep:
        return reachCommit(150, kBeepMs * 3 / 4);
      case Moment::ClosingEffect:
        return reachClosingEffect();
    }
    return kNoFiles;
  }

  int reachTitleScreen() {
    start({"juni"});
    EXPECT_TRUE(pty->waitForTextAt(22, 23, kTitlePrompt));
    sleepMs(pick(0, 100));
    return kNoFiles;
  }

  int reachOpeningEffect() {
    start({"juni"});
    leaveTitle();
    sleepMs(pick(0, kEffectMs * 3 / 4));
    return kNoFiles;
  }

  // Part of a callsign typed, its echo shown.
  int reachTyping() {
    const int contacts = formWithContacts();
    const auto length = static_cast<std::size_t>(pick(1, 6));
    pty->write(std::string("ok1xyz").substr(0, length));
    EXPECT_TRUE(pty->waitForTextAt(18, 21, std::string("OK1XYZ").substr(0, length)));
    return contacts;
  }

  // F1 pressed, `low` to `high` ms before the logger is ended.
  int reachCommit(int low, int high) {
    const int contacts = formWithContacts();
    const std::string serial = std::to_string(contacts + 1);
    enterItem("g4" + serial + "xyz", 8, "G4" + serial + "XYZ");
    pty->write(keys::kF1);
    sleepMs(pick(low, high));
    // A contact whose F1 was taken is on disk whatever ends the beep.
    return contacts + 1;
  }

  int reachClosingEffect() {
    const int contacts = formWithContacts();
    pty->write(keys::kAltF10);
    sleepMs(pick(0, kEffectMs * 3 / 4));
    return contacts;
  }

  // Stops at one of the dialog's questions, with or without part of an
  // answer typed; the files exist once the group is answered.
  int reachDialog() {
    start({"juni"});
    leaveTitle();
    const std::string_view prompts[] = {kLocatorPrompt, kCallPrompt, kGroupPrompt, kPrinterQuestion,
                                        kUtQuestion};
    const std::string_view answers[] = {"jo62qm", "dl1abc", "b", "n"};
    const int stop = pick(0, 4);
    for (int i = 0; i < stop; ++i) {
      if (i < 3) {
        answer(prompts[i], answers[i]);
      } else {
        EXPECT_TRUE(pty->waitForText(prompts[i]));
        pty->write(answers[i]);  // one key, no Enter
      }
    }
    EXPECT_TRUE(pty->waitForText(prompts[stop]));
    if (stop < 3 && pick(0, 1) == 1) pty->write(answers[stop].substr(0, 1));
    return stop < 3 ? kNoFiles : 0;
  }

  void end(Way way) { endLogger(*pty, way); }

  std::mt19937 rng;
};

TEST_P(SignalTest, EndsWithItsStatusAndConsistentFiles) {
  const auto& [ending, stage] = GetParam();
  const std::uint32_t seed = baseSeed();
  std::printf("signal test seed %u (TARVIK_SIGNAL_SEED=%u repeats it)\n", seed, seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  rng.seed(seed);

  const int contacts = reach(stage.moment);
  ASSERT_FALSE(HasFatalFailure());
  end(ending.way);
  EXPECT_EQ(pty->waitExit(), ending.status) << pty->dump();
  if (ending.way != Way::HangUp) expectTerminalRestored();

  if (contacts == kNoFiles) {
    EXPECT_FALSE(std::filesystem::exists(dir / "juni.dat"));
    EXPECT_FALSE(std::filesystem::exists(dir / "juni.log"));
  } else {
    int records = -1;
    EXPECT_TRUE(test_support::contestFilesConsistent(dir.path(), "juni", &records));
    EXPECT_EQ(records, contacts);
  }
}

// Contacts typed ahead while the logger is busy (each commit's signal holds
// it for 600 ms): A, B and C each with F1, 0.1 s apart, then the end 0.6 s
// after C's F1, once the logger has read every key. Whatever ends it, a
// contact whose F1 was read is logged first; only kill -9 may lose it.
struct TypeAheadEnding {
  const char* name;
  Way way;
  int status;
  bool keepsAll;
};
const TypeAheadEnding kTypeAheadEndings[] = {
    {"SigTerm", Way::SigTerm, 128 + SIGTERM, true},
    {"SigHup", Way::SigHup, 128 + SIGHUP, true},
    {"HangUp", Way::HangUp, 128 + SIGHUP, true},
    {"Kill", Way::Kill, 128 + SIGKILL, false},
};

class TypeAheadEndTest : public LoggerTest, public testing::WithParamInterface<TypeAheadEnding> {
 protected:
  // Shows the logger's output meanwhile, so that it never waits on the terminal.
  void pumpFor(std::chrono::steady_clock::duration span) {
    for (const auto until = std::chrono::steady_clock::now() + span;
         std::chrono::steady_clock::now() < until;)
      pty->pump(10ms);
  }
};

TEST_P(TypeAheadEndTest, EveryContactWhoseF1WasReadIsLogged) {
  const TypeAheadEnding& ending = GetParam();
  ASSERT_NO_FATAL_FAILURE(startAtForm());
  for (const char* call : {"dl1aaa", "dl2bbb", "dl3ccc"}) {
    pty->write(std::string(call) + std::string(keys::kEnter) + std::string(keys::kF1));
    pumpFor(100ms);
  }
  const auto lastF1 = std::chrono::steady_clock::now() - 100ms;
  ASSERT_TRUE(pty->waitFor([&] { return pty->unreadInput() == 0; }, "every key read", 20s));
  pumpFor(lastF1 + 600ms - std::chrono::steady_clock::now());
  endLogger(*pty, ending.way);
  EXPECT_EQ(pty->waitExit(), ending.status) << pty->dump();
  int records = -1;
  EXPECT_TRUE(test_support::contestFilesConsistent(dir.path(), "juni", &records));
  if (ending.keepsAll) {
    EXPECT_EQ(records, 3);
  } else {
    EXPECT_LE(records, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, TypeAheadEndTest, testing::ValuesIn(kTypeAheadEndings),
                         test_support::caseName<TypeAheadEnding>);

std::string signalCaseName(const testing::TestParamInfo<SignalCase>& info) {
  return std::string(std::get<0>(info.param).name) + "During" + std::get<1>(info.param).name;
}

// The terminal goes away while the logger is blocked writing to it: F5 echoes
// far more than it takes in, and nobody reads, so its output fills the pty.
// The write that fails there is the hang-up, not an error of the program.
TEST_F(LoggerTest, TerminalGoneDuringAWriteIsAHangUp) {
  ASSERT_NO_FATAL_FAILURE(startAtForm());
  std::string f5s;
  for (int i = 0; i < 100; ++i) f5s += keys::kF5;
  for (int refused = 0; refused < 100;) {
    if (pty->writeSome(f5s) > 0) {
      refused = 0;
    } else {
      ++refused;
      std::this_thread::sleep_for(5ms);
    }
  }
  pty->hangUp();
  EXPECT_EQ(pty->waitExit(), 128 + SIGHUP);
  EXPECT_TRUE(test_support::contestFilesConsistent(dir.path(), "juni"));
}

INSTANTIATE_TEST_SUITE_P(WaysAndMoments, SignalTest,
                         testing::Combine(testing::ValuesIn(kEndings), testing::ValuesIn(kStages)),
                         signalCaseName);

}  // namespace
}  // namespace e2e
