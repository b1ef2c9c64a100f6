// The station of a contest as its folder holds it: the contests of the same
// contest and period, ordered by band in any of its spellings, their labels;
// two on one band and one without a band named; another contest a station of
// its own.
#include "logger/station_contests.h"

#include <gtest/gtest.h>

#include "tests/support/contest_writer.h"
#include "tests/support/scratch_dir.h"

namespace logger {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> bandLabels(const std::vector<StationContest>& station) {
  std::vector<std::string> l;
  for (const StationContest& c : station) l.push_back(c.label + (c.own ? "*" : ""));
  return l;
}

class StationContestsTest : public ::testing::Test {
 protected:
  test_support::ScratchDir scratch{"station-contests"};
  fs::path dir = scratch.path();
};

TEST_F(StationContestsTest, TheContestsOfTheStationOrderedByBand) {
  test_support::writeBandContest(dir, "juni2m", "2m", {});
  test_support::writeBandContest(dir, "juni70", "432", {});
  test_support::writeBandContest(dir, "juni23", "1,3 GHz", {});
  test_support::writeBandContest(dir, "juni70b", "70 cm", {});
  test_support::writeBandContest(dir, "junix", "", {});
  test_support::writeContest(dir, "mai", {.ownLocator = "JO62QM", .ownCall = "DK0TV", .group = "A"}, {});
  test_support::writeFile(dir / "mai.ini", "contest-name = Mai\r\nband = 144\r\n");
  const std::vector<StationContest> station = findStation((dir / "juni23.log").string());
  EXPECT_EQ(bandLabels(station), (std::vector<std::string>{"144", "432", "432", "1296*", "junix"}));
  EXPECT_EQ(stationNotices(station),
            (std::vector<std::string>{"Station: 2 Kontests auf Band 432: juni70, juni70b",
                                      "Station: Kontest junix ohne Band (band = in junix.ini)"}));
  EXPECT_TRUE(mayFormStation((dir / "juni23.log").string()));
  EXPECT_FALSE(mayFormStation((dir / "gibtsnicht.log").string()));
  EXPECT_EQ(bandLabels(findStation((dir / "mai.log").string())), std::vector<std::string>{"144*"})
      << "another contest: a station of its own";
}

}  // namespace
}  // namespace logger
