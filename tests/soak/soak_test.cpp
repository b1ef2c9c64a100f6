// 100,000 random keys into the sanitizer-built logger at the entry form of a
// new contest, while the terminal is made too small and large again every
// 5,000 keys. Afterwards the logger must still show its form, end with Alt+F10
// cleanly (status 0, terminal restored, no sanitizer report, no leak) and
// leave files that resume and add up. The keys come from a seed printed at the
// start; TARVIK_SOAK_SEED repeats a run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <random>

#include "tests/soak/random_keys.h"
#include "tests/support/contest_check.h"
#include "tests/support/logger_pty.h"

namespace soak {
namespace {

using namespace std::chrono_literals;

constexpr int kKeys = 100'000;
constexpr int kKeysPerSize = 5'000;
constexpr int kMaxCommits = 120;  // each commit beeps for 600 ms
constexpr std::size_t kChunk = 512;
constexpr auto kStall = 30s;  // the logger taking no keys this long has hung
constexpr std::string_view kEnterF1 = "\r\x1bOP";

struct Size {
  int columns, rows;
  bool tooSmall() const { return columns < 80 || rows < 25; }
};
constexpr Size kSmallSizes[] = {{40, 10}, {60, 20}, {79, 25}, {80, 24}};
constexpr Size kLargeSizes[] = {{80, 25}, {100, 30}, {132, 43}};

std::uint32_t soakSeed() {
  if (const char* s = std::getenv("TARVIK_SOAK_SEED"))
    return static_cast<std::uint32_t>(std::strtoul(s, nullptr, 10));
  return std::random_device{}();
}

class SoakTest : public test_support::LoggerTest {
 protected:
  test_support::Env sanitizerEnv() const {
    return {{"ASAN_OPTIONS", "detect_leaks=1:log_path=" + (dir / "asan").string()},
            {"UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1:log_path=" + (dir / "ubsan").string()}};
  }

  // Whatever the sanitizers wrote; they name their files <log_path>.<pid>.
  std::string sanitizerReports() const {
    std::string out;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("asan") || name.starts_with("ubsan")) out += test_support::readFile(entry.path());
    }
    return out;
  }

  // Whether the logger has ended, without reaping it.
  bool loggerEnded() const {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pty->pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid != 0;
  }

  // Writes `bytes` as fast as the logger takes them. A terminal writes each
  // key whole, while a pty whose input is full hands on the rest of a write
  // in a later read, and an Esc that ends a read is the Esc key: so each F1
  // after an Enter (each contact's) goes in only once the logger has read all
  // before it, where it arrives whole.
  void feed(std::string_view bytes) {
    for (std::size_t at; (at = bytes.find(kEnterF1)) != std::string_view::npos;) {
      ASSERT_NO_FATAL_FAILURE(flood(bytes.substr(0, at + 1)));
      ASSERT_NO_FATAL_FAILURE(waitUntilRead());
      bytes.remove_prefix(at + 1);
    }
    ASSERT_NO_FATAL_FAILURE(flood(bytes));
  }

  // Writes `bytes` as fast as the logger takes them, reading its output all
  // the while, so neither side of the pty ever blocks.
  void flood(std::string_view bytes) {
    auto lastTaken = std::chrono::steady_clock::now();
    while (!bytes.empty()) {
      if (loggerEnded()) {
        const int status = pty->waitExit();
        FAIL() << "the logger ended during the soak with status " << status << "\n"
               << sanitizerReports() << pty->dump();
      }
      const std::size_t n = pty->writeSome(bytes.substr(0, kChunk));
      bytes.remove_prefix(n);
      pty->pump(n == 0 ? 20ms : 0ms);
      if (n > 0) lastTaken = std::chrono::steady_clock::now();
      ASSERT_LT(std::chrono::steady_clock::now() - lastTaken, kStall) << "the logger takes no keys\n"
                                                                      << pty->dump();
    }
  }

  testing::AssertionResult showsForm() const {
    if (pty->textAt(4, 8, 21) != "    Call ...........:" || pty->textAt(8, 21, 10) != "Eingabe : " ||
        pty->textAt(1, 1, 1) != "╔" || pty->textAt(80, 24, 1) != "╝")
      return testing::AssertionFailure() << "no entry form\n" << pty->dump();
    return testing::AssertionSuccess();
  }

  // Until the logger has read every key written, and a lone Esc among them
  // has had its timeout. The kernel hands on what did not fit into the
  // terminal's input buffer only once it has room: so the buffer must stay
  // empty for a while.
  void waitUntilRead() {
    do {
      ASSERT_TRUE(pty->waitFor([&] { return pty->unreadInput() == 0; }, "the keys read", kStall));
      const auto until = std::chrono::steady_clock::now() + 100ms;
      while (std::chrono::steady_clock::now() < until) pty->pump(10ms);
    } while (pty->unreadInput() != 0);
  }

  void resizeTo(const Size& size) {
    pty->resize(size.columns, size.rows);
    const std::string stated = std::to_string(size.columns) + "×" + std::to_string(size.rows) + ".";
    if (size.tooSmall()) {
      ASSERT_TRUE(pty->waitFor(
          [&] {
            return pty->screenContains("Bitte das Terminal auf mindestens") && pty->screenContains(stated);
          },
          "the notice for " + stated, 20s));
    } else {
      ASSERT_TRUE(pty->waitFor([&] { return bool(showsForm()); }, "the form at " + stated, 20s));
    }
  }
};

TEST_F(SoakTest, RandomKeysAndResizesLeaveTheLoggerWhole) {
  const std::uint32_t seed = soakSeed();
  std::printf("soak seed %u (TARVIK_SOAK_SEED=%u repeats it)\n", seed, seed);
  ASSERT_NO_FATAL_FAILURE(startAtForm(sanitizerEnv()));
  // Every field gets a value first. A field empty since the start would leave
  // its column out of the record and shift the points from where the readers
  // take them: so the records carry all their columns, whatever comes later.
  ASSERT_NO_FATAL_FAILURE(enterItem("dl0zz", 8, "DL0ZZ"));
  ASSERT_NO_FATAL_FAILURE(enterItem("59", 13, "59001"));
  ASSERT_NO_FATAL_FAILURE(enterItem("57001", 14, "57001"));
  ASSERT_NO_FATAL_FAILURE(enterItem("jo62qn", 16, "JO62QN"));

  // Keys typed while the notice stands are dropped: those come from a
  // generator of their own, and each batch is read before the size changes.
  RandomKeys keys(seed, kMaxCommits), blind(seed + 1, 0);
  std::mt19937 sizes(seed);
  for (int sent = 0, round = 0; sent < kKeys; sent += kKeysPerSize, ++round) {
    // Large enough and too small by turns, each of a size drawn from its kind.
    const bool small = round % 2 == 1;
    std::string bytes;
    (small ? blind : keys).append(kKeysPerSize, bytes);
    ASSERT_NO_FATAL_FAILURE(feed(bytes));
    ASSERT_NO_FATAL_FAILURE(waitUntilRead());
    const Size& size =
        small ? kLargeSizes[sizes() % std::size(kLargeSizes)] : kSmallSizes[sizes() % std::size(kSmallSizes)];
    ASSERT_NO_FATAL_FAILURE(resizeTo(size));
  }
  ASSERT_NO_FATAL_FAILURE(resizeTo({80, 25}));

  // An Enter ends whatever is pending; the marker shows once every key before it was read.
  ASSERT_NO_FATAL_FAILURE(feed("\r#@#@"));
  ASSERT_TRUE(pty->waitForTextAt(18, 21, "#@#@", 60s));
  EXPECT_TRUE(showsForm());
  pty->write(test_support::keys::kAltF10);
  EXPECT_EQ(pty->waitExit(30s), 0);
  expectTerminalRestored();
  EXPECT_EQ(sanitizerReports(), "");
  EXPECT_FALSE(pty->screenContains("logger:")) << pty->dump();  // its own error message

  int records = -1;
  EXPECT_TRUE(test_support::contestFilesConsistent(dir.path(), "juni", &records));
  EXPECT_EQ(records, keys.commits());
  std::printf("soak: %d contacts committed\n", keys.commits());
}

}  // namespace
}  // namespace soak
