// The watch of a station's other bands' logs: the thread that sees a log grow by inotify or by a poll, also
// through a bind-mounted folder (as a network share would have it), and a new band joining; its notices once;
// a log that is no file holding nothing up.
#include "logger/station_watch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/support/bind_mount.h"
#include "tests/support/contest_writer.h"
#include "tests/support/record.h"
#include "tests/support/scratch_dir.h"
#include "units/text/cp437.h"

namespace logger {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A generous wait on a loaded machine: the aim is a few seconds.
constexpr auto kWait = 20s;

std::string watchContact(const char* time, const char* call, const char* locator) {
  return test_support::record(
      {.date = "06.06.2026", .time = time, .call = call, .locator = locator, .points = "220"});
}

void appendLine(const fs::path& file, const std::string& line) {
  std::ofstream out(file, std::ios::binary | std::ios::app);
  out << line << "\r\n";
}

// Waits until the watch's snapshot answers `holds`.
bool waitForSnapshot(const StationWatch& watch, const std::function<bool(const StationSnapshot&)>& holds) {
  const auto end = std::chrono::steady_clock::now() + kWait;
  while (std::chrono::steady_clock::now() < end) {
    if (holds(*watch.snapshot())) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// Whether the band `label` of the snapshot has `call` in its log.
std::function<bool(const StationSnapshot&)> loggedOn(const std::string& label, const std::string& call) {
  return [=](const StationSnapshot& s) {
    for (const StationBand& b : s.bands) {
      if (b.contest.label == label && b.records && b.records->find(call) != nullptr) return true;
    }
    return false;
  };
}

class StationWatchTest : public ::testing::Test {
 protected:
  test_support::ScratchDir scratch{"station"};
  fs::path dir = scratch.path();

  void writeStation(const fs::path& folder) {
    test_support::writeBandContest(folder, "juni2m", "2m", {});
    test_support::writeBandContest(folder, "juni70", "432", {watchContact("14:05", "DL1ABC", "JO50WS")});
    test_support::writeBandContest(folder, "juni23", "1,3 GHz", {});
  }
};

struct WatchCase {
  const char* name;
  int pollSeconds;
  bool bindMount;  // the watch on the folder through another path
  WatchMode mode;
};

std::string watchCaseName(const ::testing::TestParamInfo<WatchCase>& param) { return param.param.name; }

class WatchModeTest : public StationWatchTest, public ::testing::WithParamInterface<WatchCase> {};

// A contact logged on 432 is seen on 144, and a band set up later joins.
TEST_P(WatchModeTest, ALogThatGrowsIsSeenAndANewBandJoins) {
  const WatchCase& c = GetParam();
  const fs::path real = dir / "kontest";
  fs::create_directory(real);
  writeStation(real);
  fs::path seen = real;
  std::unique_ptr<test_support::BindMount> bind;
  if (c.bindMount) {
    seen = dir / "netz";
    bind = std::make_unique<test_support::BindMount>(real, seen);
    if (!bind->mounted()) GTEST_SKIP() << bind->reason();
  }
  StationWatch watch((seen / "juni2m.log").string(), c.pollSeconds);
  ASSERT_TRUE(waitForSnapshot(watch, loggedOn("432", "DL1ABC")));
  EXPECT_EQ(watch.snapshot()->bands.size(), 3u);
  EXPECT_EQ(watch.mode(), c.mode);

  const std::uint64_t before = watch.generation();
  appendLine(real / "juni70.log", watchContact("14:10", "OK1XYZ", "JN79AA"));
  ASSERT_TRUE(waitForSnapshot(watch, loggedOn("432", "OK1XYZ")));
  EXPECT_GT(watch.generation(), before);

  test_support::writeBandContest(real, "juni13", "2320", {watchContact("14:20", "OK2ZZ", "JN89AA")});
  EXPECT_TRUE(waitForSnapshot(watch, loggedOn("2320", "OK2ZZ")));
  EXPECT_TRUE(watch.takeNotices().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, WatchModeTest,
                         ::testing::Values(WatchCase{"inotify", 0, false, WatchMode::Inotify},
                                           WatchCase{"poll", 1, false, WatchMode::Poll},
                                           WatchCase{"bind_mount", 0, true, WatchMode::Inotify},
                                           WatchCase{"bind_mount_poll", 1, true, WatchMode::Poll}),
                         watchCaseName);

// A log replaced again and again, two contests on one band: each named once.
TEST_F(StationWatchTest, EachNoticeOnce) {
  writeStation(dir);
  test_support::writeBandContest(dir, "juni70b", "432", {});
  StationWatch watch((dir / "juni2m.log").string(), 1);
  ASSERT_TRUE(waitForSnapshot(watch, loggedOn("432", "DL1ABC")));
  for (const char* call : {"OK1AAA", "OK1BBB"}) {
    test_support::writeFile(dir / "neu.tmp", test_support::logFile({watchContact("15:00", call, "JN79AA")}));
    fs::rename(dir / "neu.tmp", dir / "juni70.log");
    ASSERT_TRUE(waitForSnapshot(watch, loggedOn("432", call)));
  }
  std::this_thread::sleep_for(1500ms);  // a poll more: nothing new to name
  EXPECT_EQ(watch.takeNotices(),
            (std::vector<std::string>{
                "Station: 2 Kontests auf Band 432: juni70, juni70b",
                units::utf8ToCp437("Band 432 (juni70.log): ersetzt oder gekürzt, neu gelesen")}));
}

// A FIFO in a band log's place is not opened (its writer never notices): it
// is named, and the other band is read all the same.
TEST_F(StationWatchTest, ALogThatIsNoFileIsNamedAndTheOthersAreRead) {
  writeStation(dir);
  fs::remove(dir / "juni23.log");
  ASSERT_EQ(::mkfifo((dir / "juni23.log").c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  {
    StationWatch watch((dir / "juni2m.log").string(), 0);
    ASSERT_TRUE(waitForSnapshot(watch, loggedOn("432", "DL1ABC")));
    std::vector<std::string> notices;
    const auto end = std::chrono::steady_clock::now() + kWait;
    while (notices.empty() && std::chrono::steady_clock::now() < end) {
      notices = watch.takeNotices();
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(notices, std::vector<std::string>{
                           units::utf8ToCp437("Band 1296 (juni23.log): keine gewöhnliche Datei")});
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, kWait) << "the end waits for nothing";
}

TEST(NetworkFileSystemTest, TheTestsFolderIsNone) {
  EXPECT_FALSE(networkFileSystem(fs::temp_directory_path().string()));
  EXPECT_FALSE(networkFileSystem("/gibt/es/nicht"));
}

}  // namespace
}  // namespace logger
