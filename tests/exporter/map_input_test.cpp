// The map's input from the exporter's reading of a contest: the station, every
// record once, the worked squares with their valid contacts, the worked
// countries by name and the totals of the check.
#include "exporter/map_input.h"

#include <gtest/gtest.h>

#include "exporter_fixture.h"

namespace exporter {
namespace {

using testing::qso;

ExportLog mapLogOf(const std::vector<std::string>& lines, int utcOffsetHours = 0,
                   const std::vector<std::string>& countries = testing::countryLines()) {
  ExportLog log;
  log.station.ownLocator = "JO62QM";
  log.station.ownCall = "DK0TV";
  log.station.group = "B";
  setLogText(log, test_support::logFile(lines));
  fillExportLog(log, countries, utcOffsetHours);
  return log;
}

TEST(MapInputTest, TheContestAsTheExporterReadIt) {
  ExportLog log = mapLogOf({
      qso("23:55", "DK2XY", "59011", "JO62RN", "7", 1),
      qso("00:09", "OK1KPA", "57020", "JO70FD", "274", 2, false, "16.06.2024"),
      qso("00:15", "DK2XY", "59011", "JO62RN", "7", 3, true, "16.06.2024"),
      qso("00:20", "OE3XMA", "59031", "JN88", "522", 4, false, "16.06.2024"),
      qso("00:25", "OK2ABC", "59031", "JO70AA", "260", 5, false, "16.06.2024"),
      qso("00:30", "HB9XY", "59031", "JO7", "300", 6, false, "16.06.2024"),
  });
  MapInput input = mapInputOf(log,
                              "Pr\x81"
                              "fung");
  EXPECT_EQ(input.ownCall, "DK0TV");
  EXPECT_EQ(input.ownLocator, "JO62QM");
  EXPECT_EQ(input.scoringGroup, "B");
  EXPECT_EQ(input.contestName,
            "Pr\x81"
            "fung");
  EXPECT_EQ(input.date, "15.06.2024 - 16.06.2024");
  // The four-character and the short locator are incomplete contacts: no
  // points, no square, no country; the points recomputed from the locators
  // by the Region 1 robots' rule.
  EXPECT_EQ(input.contactCount, 3);
  EXPECT_EQ(input.points, testing::region1Points("JO62QM", "JO62RN") +
                              testing::region1Points("JO62QM", "JO70FD") +
                              testing::region1Points("JO62QM", "JO70AA"));
  EXPECT_EQ(input.bigSquareCount, 2);
  EXPECT_EQ(input.countryCount, 2);
  // In the country file's order, not the log's.
  EXPECT_EQ(input.countries, (std::vector<std::string>{"Deutschland", "Tschechien"}));
  ASSERT_EQ(input.workedSquares.size(), 2u);
  const std::pair<const char*, std::int64_t> squares[] = {{"JO62", 1}, {"JO70", 2}};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(input.workedSquares[i].name, squares[i].first);
    EXPECT_EQ(input.workedSquares[i].contacts, squares[i].second) << squares[i].first;
  }
  // The valid contacts, each station and locator once (the duplicate and the
  // incomplete ones have no place); the km from the locators.
  ASSERT_EQ(input.contacts.size(), 3u);
  EXPECT_EQ(input.contacts[1].serial, 2);
  EXPECT_EQ(input.contacts[1].call, "OK1KPA");
  EXPECT_EQ(input.contacts[1].locator, "JO70FD");
  EXPECT_EQ(input.contacts[1].km, testing::region1Km("JO62QM", "JO70FD"));
  EXPECT_EQ(input.contacts[2].call, "OK2ABC");
  EXPECT_EQ(input.longest.call, "OK2ABC");
  EXPECT_EQ(input.longest.km, testing::region1Km("JO62QM", "JO70AA"));
}

TEST(MapInputTest, ACountryOfSeveralRecordsIsNamedOnceAndTheNextByItsOwnName) {
  // The generated country file splits long prefix lists over records of one
  // name; the names must be those of the countries, not of the records.
  const std::vector<std::string> countries = {"Deutschland", "2", "DA DB DC ", "Deutschland", "2", "DK DL ",
                                              "Polen",       "2", "SP ",       "Tschechien",  "2", "OK OL "};
  MapInput input = mapInputOf(mapLogOf({qso("10:00", "DL1ABC", "59001", "JO62RN", "7", 1),
                                        qso("10:05", "DA2XY", "59002", "JO62SN", "9", 2),
                                        qso("10:10", "OK1KPA", "57020", "JO70FD", "274", 3)},
                                       0, countries),
                              "");
  EXPECT_EQ(input.countryCount, 2);
  EXPECT_EQ(input.countries, (std::vector<std::string>{"Deutschland", "Tschechien"}));
}

TEST(MapInputTest, DateInUniversalTimeAndWithoutReadableTimes) {
  // Kept in local time two hours ahead: 01:10 on the 16th was the 15th in UT.
  EXPECT_EQ(
      mapInputOf(mapLogOf({qso("01:10", "DK2XY", "59011", "JO62RN", "7", 1, false, "16.06.2024")}, 2), "")
          .date,
      "15.06.2024");
  EXPECT_EQ(mapInputOf(mapLogOf({qso("1:1", "DK2XY", "59011", "JO62RN", "7", 1, false, "gestern")}), "").date,
            "");
  MapInput empty = mapInputOf(mapLogOf({}), "");
  EXPECT_EQ(empty.date, "");
  EXPECT_TRUE(empty.contacts.empty());
  EXPECT_EQ(empty.longest.km, 0);
}

// The map draws the first valid contacts of a log far larger than a contest;
// the others are counted, so that the map can say so.
TEST(MapInputTest, ALogOfMoreContactsThanTheMapDrawsGivesTheFirstAndCountsTheRest) {
  auto callOf = [](std::size_t k) {
    std::string call = "DL" + std::to_string(k % 10);
    for (std::size_t n = k / 10 + 1; n > 0; n /= 26) call += static_cast<char>('A' + n % 26);
    return call;
  };
  constexpr std::size_t kBeyond = 3;
  std::vector<std::string> lines;
  for (std::size_t k = 1; k <= kMapPlaces + kBeyond; ++k)
    lines.push_back(qso("10:00", callOf(k), "59011", "JO70FD", "274", static_cast<int>(k)));
  // A repeat is no valid contact, neither drawn nor counted.
  lines.push_back(qso("10:01", callOf(1), "59011", "JO70FD", "274", static_cast<int>(lines.size() + 1)));
  MapInput input = mapInputOf(mapLogOf(lines), "");
  EXPECT_EQ(input.contactCount, static_cast<std::int64_t>(kMapPlaces + kBeyond));
  ASSERT_EQ(input.contacts.size(), kMapPlaces);
  EXPECT_EQ(input.contactsLeftOut, static_cast<std::int64_t>(kBeyond));
  for (std::size_t k : {std::size_t{1}, kMapPlaces / 2, kMapPlaces}) {
    EXPECT_EQ(input.contacts[k - 1].serial, static_cast<std::int64_t>(k));
    EXPECT_EQ(input.contacts[k - 1].call, callOf(k));
  }
  EXPECT_EQ(mapInputOf(mapLogOf({lines[0], lines[1]}), "").contactsLeftOut, 0);
}

}  // namespace
}  // namespace exporter
