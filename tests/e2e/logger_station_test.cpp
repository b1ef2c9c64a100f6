// Two real loggers of one station, each on its pty: 144 and 432, each with
// its contest file naming the same contest and period. A call logged on 432
// shows as worked in the 144 logger within a few seconds and F2 takes the
// locator it gave there; a contact logged on 144 shows in the 432 logger's
// figures. By inotify, by a poll of a second (as on a network share), and with
// the 432 logger on the folder through a bind mount (standing in for the share
// another computer mounts).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "tests/support/bind_mount.h"
#include "tests/support/contest_writer.h"
#include "tests/support/logger_pty.h"

namespace e2e {

using namespace test_support;  // the shared test support as this folder's own
namespace {

constexpr std::string_view kF2Key = "\x1bOQ";
// The aim is a few seconds; the wait leaves room for a loaded machine, and
// the time it took is printed (bench/ measures it).
constexpr auto kAim = 3s;
constexpr auto kWait = kAim + 12s;

// Screen positions of the station's rows: the first below the form's call
// row, one per band from the lowest; the message row.
constexpr int kStationColumn = 50, kFirstBandRow = 9;
constexpr int kLocatorRowShown = 16;

struct StationCase {
  const char* name;
  const char* poll;  // TARVIK_STATION_POLL for both; empty: inotify
  bool bindMount;    // the 432 logger works on the folder through a bind mount
};

class StationTest : public LoggerTest, public testing::WithParamInterface<StationCase> {
 protected:
  // Starts the logger of contest `name` in `folder` up to its entry form; the
  // one on screen before stays in `other`.
  void startBand(const std::string& name, const std::filesystem::path& folder) {
    std::swap(pty, other);
    SpawnOptions options = loggerOptions(dir, {name}, {{"TARVIK_STATION_POLL", GetParam().poll}});
    options.workDir = folder.string();
    pty = std::make_unique<VtermPty>(options);
    ASSERT_NO_FATAL_FAILURE(leaveTitle());
    ASSERT_NO_FATAL_FAILURE(answerNewContest());
    ASSERT_NO_FATAL_FAILURE(answerSettings());
    ASSERT_NO_FATAL_FAILURE(waitForForm());
  }

  void writeContestFile(const std::string& name, const char* band) {
    std::vector<std::pair<std::string, std::string>> entries = kStationContest;
    entries.emplace_back("band", band);
    writeFile(dir / (name + ".ini"), contest::contestFileText(entries));
  }

  std::unique_ptr<VtermPty> other;
};

TEST_P(StationTest, ACallLoggedOnOneBandShowsOnTheOtherAndF2TakesItsLocator) {
  std::filesystem::path folder70 = dir.path();
  std::unique_ptr<ScratchDir> share;
  std::unique_ptr<BindMount> bind;  // unmounted before the share's folder goes
  if (GetParam().bindMount) {
    share = std::make_unique<ScratchDir>("share");
    folder70 = share->path() / "netz";
    bind = std::make_unique<BindMount>(dir.path(), folder70);
    if (!bind->mounted()) GTEST_SKIP() << bind->reason();
  }
  writeContestFile("juni2m", "144");
  writeContestFile("juni70", "432");
  ASSERT_NO_FATAL_FAILURE(startBand("juni2m", dir.path()));
  ASSERT_NO_FATAL_FAILURE(startBand("juni70", folder70));

  // 432 logs DL1ABC from JO50WS.
  ASSERT_NO_FATAL_FAILURE(typeContact({"dl1abc", "DL1ABC", "59", "59001", "jo50ws", "JO50WS"}, 1));
  ASSERT_NO_FATAL_FAILURE(commit(2));
  const auto logged = std::chrono::steady_clock::now();

  // 144 takes the call: worked on 432, with its locator.
  std::swap(pty, other);
  ASSERT_NO_FATAL_FAILURE(enterItem("dl1abc", kCallRow, "DL1ABC"));
  ASSERT_TRUE(pty->waitForTextAt(kStationColumn, kFirstBandRow + 1, " 432   √ JO50WS", kWait));
  const auto shown =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - logged);
  std::printf("[ station  ] %s: logged on 432, shown on 144 after %lld ms (aim %lld ms)\n", GetParam().name,
              static_cast<long long>(shown.count()),
              static_cast<long long>(std::chrono::milliseconds(kAim).count()));
  EXPECT_EQ(pty->textAt(kStationColumn, kFirstBandRow, 8), "»144   -");
  pty->write(kF2Key);
  ASSERT_TRUE(pty->waitForTextAt(27, kLocatorRowShown, "JO50WS"));
  ASSERT_NO_FATAL_FAILURE(commit(2));

  // 432 counts 144's contact among the station's.
  std::swap(pty, other);
  ASSERT_TRUE(pty->waitForTextAt(kStationColumn, kFirstBandRow + 1, " 144      1     ", kWait))
      << pty->dump();
  EXPECT_EQ(pty->textAt(kStationColumn, kFirstBandRow + 3, 11), " Summe    2");

  for (VtermPty* logger : {pty.get(), other.get()}) {
    logger->write(keys::kAltF10);
    EXPECT_EQ(logger->waitExit(), 0);
  }
  for (const char* log : {"juni2m.log", "juni70.log"}) {
    const std::string text = readFile(dir / log);
    EXPECT_NE(text.find("DL1ABC"), std::string::npos) << log;
    EXPECT_NE(text.find("JO50WS"), std::string::npos) << log;
    EXPECT_EQ(text.find("DL1ABC"), text.rfind("DL1ABC"))
        << log << ": one contact each, nothing written into the other";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, StationTest,
                         testing::Values(StationCase{"inotify", "", false}, StationCase{"poll", "1", false},
                                         StationCase{"bind_mount", "", true},
                                         StationCase{"bind_mount_poll", "1", true}),
                         caseName<StationCase>);

}  // namespace
}  // namespace e2e
