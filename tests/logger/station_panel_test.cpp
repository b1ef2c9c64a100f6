// The station in the operating position on the headless console: the call
// taken on the station's bands (worked, its locator there, a QSY to ask
// for), F2 taking that locator before the history's, the station at a glance
// without a call, a contact on another band coming in while the call stands,
// and the notices at the start.
#include "logger/station_panel.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "logger/input_line.h"
#include "logger/position.h"
#include "logger/station_bands.h"
#include "logger_fixture.h"
#include "tests/support/contest_writer.h"
#include "tests/support/golden.h"
#include "tests/support/record.h"
#include "units/text/fatal_error.h"

namespace logger {
namespace {

using namespace std::chrono_literals;

class StationPanelTest : public testing::LoggerFixture {
 protected:
  void SetUp() override {
    LoggerFixture::SetUp();
    unsetenv(kStationPollSetting);
    con.setWindow(kFormWindow);
    test_support::writeBandContest(dir, "juni2m", "144", {});
    test_support::writeBandContest(dir, "juni70", "432",
                                   {test_support::contactRecord("13:20", "DL1ABC", "JO50WS", "220"),
                                    test_support::contactRecord("14:05", "OK1XYZ/P", "JN79AA", "310")});
    test_support::writeBandContest(dir, "juni23", "1296",
                                   {test_support::contactRecord("14:10", "DL1ABC", "JO50WT", "221")});
    // An earlier contest knows DL1ABC from elsewhere.
    test_support::writeContest(dir, "mai", {.ownLocator = "JO62QM", .ownCall = "DK0TV", .group = "A"},
                               {test_support::contactRecord("09:00", "DL1ABC", "JO40AA", "400")});
    st.logFileName = path("juni2m.log");
    st.stationData.ownLocator = "JO62QM";
    const contest::Position own = contest::locatorToPosition("JO62QM");
    st.ownLongitude = own.longitude;
    st.ownLatitude = own.latitude;
    contest::allocateLogTable(st.logTable, 1'000'000);
    st.logTable.entries[0] = test_support::contactRecord("14:20", "PA3ZZZ", "JO22AA", "600");
    st.stationData.entryCounter = 2;
    st.serialText = "002";
    st.currentQso.date = "06.06.2026  ";
    st.currentQso.time = "14:30   ";
  }

  void TearDown() override {
    st.position = PositionState{};
    unsetenv(kStationPollSetting);
    LoggerFixture::TearDown();
  }

  // Idle passes until `done`, as the main loop makes them between keys.
  bool idleUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
      notePosition(con, st);
      if (done()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  void start() {
    drawEntryForm(con, st);
    startPosition(con, st);
    if (st.position.historyBuild.valid()) st.position.historyBuild.wait();
    ASSERT_TRUE(
        idleUntil([&] { return stationShown(st) && st.position.station.snapshot->bands.size() == 3; }));
    notePosition(con, st);
  }

  void item(std::string_view keys, std::uint8_t endingScan = 0) {
    backend.pushText(keys);
    if (endingScan != 0) backend.pushExtended(endingScan);
    readInputLine(con, st);
    classifyItem(con, st);
    afterItem(con, st);
  }

  std::string area(int formRow) const {
    return con.rowText(formRow + 1).substr(kPositionColumn, kPositionWidth);
  }

  // The rows of the station, without their blanks at the end.
  std::vector<std::string> stationRows() const {
    std::vector<std::string> rows;
    for (int row = kOffersTop; row <= kOffersBottom; ++row) {
      std::string text = area(row);
      text.erase(text.find_last_not_of(' ') + 1);
      rows.push_back(units::cp437ToUtf8(text));
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
};

TEST_F(StationPanelTest, TheCallTakenOnTheStationsBands) {
  const struct {
    const char* call;
    std::vector<std::string> rows;
    const char* why;
  } cases[] = {
      {"dl1abc\r", {"»144   -", " 432   √ JO50WS", " 1296  √ JO50WT"}, "not yet here: nothing to ask"},
      {"pa3zzz\r", {"»144   √", " 432   -         QSY fragen", " 1296  -         QSY fragen"}, "only here"},
      {"ok1xyz\r", {"»144   -", " 432   √ JN79AA", " 1296  -"}, "the /P is the same station"},
      {"dl9new\r", {"»144   -", " 432   -", " 1296  -"}, "new on every band"},
  };
  start();
  for (const auto& c : cases) {
    item(c.call);
    EXPECT_EQ(stationRows(), c.rows) << c.why;
  }
  // The own band's mark in light red, as a duplicate; a QSY chance in green.
  EXPECT_EQ(area(kOffersTop + 1).substr(0, 5), " 432 ");
  item("pa3zzz\r");
  EXPECT_EQ(con.screen().at(kPositionColumn + 1 + 7, kOffersTop + 1).attr, kAreaWorked);
  EXPECT_EQ(con.screen().at(kPositionColumn + 1 + 17, kOffersTop + 2).attr, 0x0A);
}

// The locator the call gave on another band this contest comes before the
// one of an earlier contest: the latest of them, by its time.
TEST_F(StationPanelTest, F2TakesTheLocatorOfAnotherBandFirst) {
  start();
  item("dl1abc\r");
  EXPECT_EQ(units::cp437ToUtf8(area(kEarlierRow)), "früher JO40AA (mai, 1x)      ")
      << "the station's other bands are no earlier contests";
  EXPECT_EQ(units::cp437ToUtf8(area(kPositionBottom)), "F2 = Locator übernehmen      ");
  item("", units::scan::kF2);
  EXPECT_EQ(st.currentQso.locator, "JO50WT   ") << "1296 at 14:10, after 432 at 13:20";
  item("jo73ga\r");
  item("", units::scan::kF2);
  EXPECT_EQ(st.currentQso.locator, "JO73GA   ");
  EXPECT_NE(units::cp437ToUtf8(con.rowText(23))
                .find("Locator JO73GA eingegeben, auf 1296 JO50WT: F2 noch einmal ersetzt ihn"),
            std::string::npos)
      << units::cp437ToUtf8(con.rowText(23));
  item("", units::scan::kF2);
  EXPECT_EQ(st.currentQso.locator, "JO50WT   ");
}

// Each band's contacts and points, of the contest and of the last 60
// minutes by the form's clock (14:30: from 13:31 on), and all of them.
TEST_F(StationPanelTest, TheStationAtAGlanceWithoutACall) {
  start();
  EXPECT_EQ(stationRows(),
            (std::vector<std::string>{" Band   QSO  Punkte    60 Min", "»144      1     600     1/600",
                                      " 432      2     530     1/310", " 1296     1     221     1/221",
                                      " Summe    4    1351    3/1131"}));
}

// While the call stands, the other band logs it: within a few idle passes
// the row shows it and F2 offers its locator.
TEST_F(StationPanelTest, AContactOnAnotherBandComesInWhileTheCallStands) {
  start();
  item("dl9new\r");
  EXPECT_EQ(area(kPositionBottom), std::string(kPositionWidth, ' '));
  {
    std::ofstream out(dir / "juni23.log", std::ios::binary | std::ios::app);
    out << test_support::contactRecord("14:29", "DL9NEW", "JO30AA", "512") << "\r\n";
  }
  ASSERT_TRUE(idleUntil([&] {
    return units::cp437ToUtf8(area(kOffersTop + 2)).starts_with(" 1296  √ JO30AA");
  })) << area(kOffersTop + 2);
  EXPECT_EQ(units::cp437ToUtf8(area(kPositionBottom)), "F2 = Locator übernehmen      ");
  item("", units::scan::kF2);
  EXPECT_EQ(st.currentQso.locator, "JO30AA   ");
}

TEST_F(StationPanelTest, TheFormWithTheStation) {
  start();
  item("pa3zzz\r");
  expectScreen(con, "form_station.screen");
}

// The start names what is wrong with the station in the message row.
TEST_F(StationPanelTest, TheStartNamesTwoContestsOnOneBand) {
  test_support::writeBandContest(dir, "juni70b", "70cm", {});
  drawEntryForm(con, st);
  startPosition(con, st);
  EXPECT_TRUE(idleUntil([&] {
    return units::cp437ToUtf8(con.rowText(23)).find("Station: 2 Kontests auf Band 432: juni70, juni70b") !=
           std::string::npos;
  })) << units::cp437ToUtf8(con.rowText(23));
}

TEST_F(StationPanelTest, APollSettingNotUnderstoodIsNamedAndInotifyWatches) {
  setenv(kStationPollSetting, "schnell", 1);
  drawEntryForm(con, st);
  startPosition(con, st);
  EXPECT_NE(units::cp437ToUtf8(con.rowText(23))
                .find("TARVIK_STATION_POLL nicht verstanden: »schnell« (Sekunden von 1 bis 60)"),
            std::string::npos)
      << units::cp437ToUtf8(con.rowText(23));
  ASSERT_TRUE(idleUntil([&] { return stationShown(st); }));
  EXPECT_EQ(st.position.station.watch->mode(), WatchMode::Inotify);
}

// The own contest file is one of the contest's files: one that is there but
// cannot be read ends the start with its name, as they do.
TEST_F(StationPanelTest, AContestFileThatCannotBeReadIsAFailure) {
  std::filesystem::remove(dir / "juni2m.ini");
  std::filesystem::create_directory(dir / "juni2m.ini");
  drawEntryForm(con, st);
  try {
    startPosition(con, st);
    ADD_FAILURE() << "no failure";
  } catch (const units::FatalError& e) {
    EXPECT_NE(std::string(e.what()).find("juni2m.ini"), std::string::npos) << e.what();
  }
}

// A contest whose file names no contest and no period has no station: the
// area is as it was, and no thread watches.
TEST_F(StationPanelTest, WithoutAContestNameThereIsNoStation) {
  test_support::writeFile(dir / "juni2m.ini", "band = 144\r\n");
  drawEntryForm(con, st);
  startPosition(con, st);
  EXPECT_EQ(st.position.station.watch, nullptr);
  EXPECT_FALSE(drawStationRows(con, st));
}

}  // namespace
}  // namespace logger
