// The contest file NAME.ini and the contest period it names.
#include "contest/contest_file.h"

#include <gtest/gtest.h>

#include "tests/support/english_messages.h"
#include "tests/support/scratch_dir.h"

namespace contest {
namespace {

TEST(ContestPeriodTest, PeriodsAreReadInTheirIsoForm) {
  struct Case {
    const char* text;
    bool taken;
  };
  const Case cases[] = {
      {"2025-07-05T14:00/2025-07-06T14:00", true},
      {" 2025-07-05 14:00 / 2025-07-06 14:00:00 ", true},  // a blank for the T, seconds of 0
      {"2025-07-06T14:00/2025-07-05T14:00", false},        // the end before the start
      {"2025-07-05T14:00/2025-07-05T14:00", false},        // no time between them
      {"2025-02-30T14:00/2025-03-01T14:00", false},        // no such day
      {"2025-07-05T24:00/2025-07-06T14:00", false},        // no such hour
      {"2025-07-05T14:00", false},                         // no end
      {"05.07.2025 14:00/06.07.2025 14:00", false},        // not the ISO form
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(parsePeriod(c.text).has_value(), c.taken) << c.text;
  const ContestPeriod p = *parsePeriod("2025-07-05T14:00/2025-07-06T14:00");
  EXPECT_EQ(periodText(p), "2025-07-05T14:00/2025-07-06T14:00");
}

// A contact of the first minute counts, one of the end's minute does not.
TEST(ContestPeriodTest, TheStartCountsTheEndDoesNot) {
  const ContestPeriod p = *parsePeriod("2025-07-05T14:00/2025-07-06T14:00");
  const struct {
    DateTime at;
    bool inside;
  } cases[] = {
      {{2025, 7, 5, 13, 59}, false}, {{2025, 7, 5, 14, 0}, true}, {{2025, 7, 6, 13, 59}, true},
      {{2025, 7, 6, 14, 0}, false},  {{2025, 7, 7, 0, 0}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(p.contains(c.at), c.inside) << c.at.day << " " << c.at.hour << ":" << c.at.minute;
  EXPECT_EQ(p.lastDay(), (DateTime{2025, 7, 6, 0, 0}));
  EXPECT_EQ(parsePeriod("2025-07-05T00:00/2025-07-07T00:00")->lastDay(), (DateTime{2025, 7, 6, 0, 0}));
}

TEST(ContestFileTest, KeyValueLinesCommentsAndLinesNotTaken) {
  const ContestFile f = parseContestFile(
      "\xEF\xBB\xBF# Juni\r\nContest-Name = Juni-Kontest\r\n\r\nband=144\r\nnur Text\r\n = 5\r\n  rules =  "
      "r1  \r\n",
      "juni.ini");
  ASSERT_EQ(f.entries.size(), 3u);
  EXPECT_EQ(f.entries[0].key, "contest-name");
  EXPECT_EQ(f.entries[0].value, "Juni-Kontest");
  EXPECT_EQ(f.entries[0].line, 2u);
  EXPECT_EQ(f.entries[1].key, "band");
  EXPECT_EQ(f.entries[2].value, "r1");
  EXPECT_EQ(f.entries[2].line, 7u);
  EXPECT_EQ(f.notes, (std::vector<std::string>{
                         "juni.ini, Zeile 5: keine Zeile »Schlüssel = Wert«, nicht übernommen",
                         "juni.ini, Zeile 6: keine Zeile »Schlüssel = Wert«, nicht übernommen"}));
}

TEST(ContestFileTest, ALineNotTakenIsNamedInEnglish) {
  const test_support::EnglishMessages english;
  EXPECT_EQ(parseContestFile("band=144\nnur Text\n", "juni.ini").notes,
            std::vector<std::string>{"juni.ini, line 2: not a \"key = value\" line, not taken"});
}

TEST(ContestFileTest, WhatIsWrittenReadsBack) {
  const std::vector<std::pair<std::string, std::string>> values = {
      {"contest-name", "Juni-Kontest"},
      {"period", "2025-07-05T14:00/2025-07-06T14:00"},
      {"square-multiplier", "ja"}};
  const std::string text = contestFileText(values);
  EXPECT_NE(text.find("\r\nperiod = 2025-07-05T14:00/2025-07-06T14:00\r\n"), std::string::npos);
  const ContestFile f = parseContestFile(text, "juni.ini");
  ASSERT_EQ(f.entries.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(f.entries[i].key, values[i].first);
    EXPECT_EQ(f.entries[i].value, values[i].second);
  }
  EXPECT_TRUE(f.notes.empty());
}

// The station's contests: the folder's contests whose contest files name
// the same contest and period (the period in any of its spellings).
TEST(StationContestsTest, SameContestAndPeriodInOneFolder) {
  test_support::ScratchDir dir("station");
  const auto contest = [&](const std::string& name, const std::string& ini, bool log = true) {
    if (log) test_support::writeFile(dir.path() / (name + ".log"), "Tarvik V3.2\r\n");
    if (!ini.empty()) test_support::writeFile(dir.path() / (name + ".ini"), ini);
  };
  const std::string juni = "contest-name = Juni\r\nperiod = 2025-06-07T14:00/2025-06-08T14:00\r\n";
  contest("juni2m", juni + "band = 144\r\n");
  contest("juni70", "contest-name = Juni\nperiod = 2025-06-07 14:00 / 2025-06-08 14:00:00\nband = 432\n");
  contest("juni23", juni);
  contest("juli2m", "contest-name = Juli\r\nperiod = 2025-07-05T14:00/2025-07-06T14:00\r\n");
  contest("junialt", "contest-name = Juni\r\nperiod = 2024-06-01T14:00/2024-06-02T14:00\r\n");
  contest("ohnelog", juni, false);
  contest("ohneini", "");
  const std::string log = (dir.path() / "juni70.log").string();
  EXPECT_EQ(stationContests(log), (std::vector<std::string>{"juni70", "juni23", "juni2m"}));
  EXPECT_EQ(stationContests((dir.path() / "ohneini.log").string()), std::vector<std::string>{"ohneini"});
}

}  // namespace
}  // namespace contest
