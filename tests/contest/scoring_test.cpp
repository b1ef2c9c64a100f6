// What counts as a contact, and the totals a log claims.
#include "contest/scoring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contest/locator.h"
#include "tests/support/edi_reader.h"
#include "tests/support/record.h"

namespace contest {
namespace {

// The duplicate mark is off unless asked for, so three arguments describe an ordinary contact.
std::string rec(std::string call, std::string locator, std::string points, bool duplicate = false) {
  return test_support::record({.call = std::move(call),
                               .locator = std::move(locator),
                               .points = std::move(points),
                               .duplicate = duplicate});
}

TEST(ScoringTest, AContactIsNoDuplicateWithPointsAndALocator) {
  struct Case {
    const char* what;
    std::string record;
    bool counts;
  };
  // The refused records built by rec each change one field of the first one, so a failure points
  // at the rule that broke. The last is raw text that ends inside the call, before any points or
  // locator.
  const Case cases[] = {
      {"a contact", rec("DL1ABC", "JN58TD", "502"), true},
      {"small letters in the locator", rec("DL1ABC", "jn58td", "502"), true},
      {"a duplicate", rec("DL1ABC", "JN58TD", "502", true), false},
      {"no points", rec("DL1ABC", "JN58TD", ""), false},
      {"points that are no number", rec("DL1ABC", "JN58TD", "5x2"), false},
      {"a locator of another shape", rec("DL1ABC", "JN58", "502"), false},
      {"no locator", rec("DL1ABC", "", "502"), false},
      {"a record cut off in its call", "06.06.2026  14:30   DL1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(countsAsContact(c.record), c.counts) << c.what;
}

TEST(ScoringTest, TheClaimedTotalsSumTheContactsThatCount) {
  // Only the first two count. The third repeats the first with the duplicate mark but still
  // carries 502 points, so counting it would give 1278 instead of 776. The fourth has no points to
  // add, so only the contact count would betray it.
  const std::vector<std::string> log = {rec("DL1ABC", "JN58TD", "502"), rec("OK1KPA", "JO70FD", "274"),
                                        rec("DL1ABC", "JN58TD", "502", true), rec("G4XYZ", "", "")};
  ClaimedTotals totals;
  for (const std::string& r : log) addToTotals(totals, r);
  EXPECT_EQ(totals.contacts, 2);
  EXPECT_EQ(totals.points, 502 + 274);
}

const ContestRules& region1() {
  static const ContestRules rules = *rulesNamed(kRegion1RulesName);
  return rules;
}

// The Region 1 rule against the robots' formula as the tests write it
// (haversine, 111.2 km a degree, truncated, plus 1): near and far, across the
// date line, the own subsquare and almost the antipode.
TEST(ScoringTest, TheRegion1PointsAreTheRobotsFormula) {
  const char* const pairs[][2] = {
      {"JO62QM", "JO62QM"}, {"JO62QM", "JO62QN"}, {"JO62QM", "JN58TD"}, {"JO62QM", "IO91WM"},
      {"JO62QM", "KO24PR"}, {"JO62QM", "FN20XR"}, {"RO91XM", "AO01AM"}, {"AA00AA", "RR99XX"},
      {"JO62QM", "PG29XX"}, {"IO91WM", "RE78IR"},
  };
  for (const auto& [own, partner] : pairs) {
    SCOPED_TRACE(std::string(own) + " " + partner);
    const ContactReach reach = reachBetween(region1(), locatorToPosition(own), locatorToPosition(partner));
    EXPECT_EQ(reach.km, test_support::region1Km(own, partner));
    EXPECT_EQ(reach.points, test_support::region1Points(own, partner));
    EXPECT_EQ(reach.points, reach.km + 1);
  }
}

// Under the logger's rule points are the rounded km, and 1 in the own
// subsquare where the distance is 0: two values even there.
TEST(ScoringTest, TheLoggersRuleKeepsKmAndPointsApart) {
  const auto reach = [](const char* partner) {
    return reachBetween(loggerRules(), locatorToPosition("JO62QM"), locatorToPosition(partner));
  };
  EXPECT_EQ(reach("JO62QM").km, 0);
  EXPECT_EQ(reach("JO62QM").points, 1);
  EXPECT_EQ(reach("JN58TD").km, test_support::contestPoints("JO62QM", "JN58TD"));
  EXPECT_EQ(reach("JN58TD").points, reach("JN58TD").km);
}

TEST(ScoringTest, OnlySixCharacterLocatorsAreValid) {
  for (const char* locator : {"JO62", "JO62Q", "", "JO62QM   "})
    EXPECT_FALSE(isValidLocator(locator)) << locator;
  EXPECT_TRUE(isValidLocator("JO62QM"));
  EXPECT_TRUE(isValidLocator("jo62qm"));
}

// A bonus contest and a multiplier contest: the total is the points times
// the multipliers that apply, plus the bonuses.
TEST(ScoringTest, TheClaimOfBonusAndMultiplierContests) {
  struct Case {
    const char* what;
    long squareBonus, countryBonus;
    bool squareMultiplier, countryMultiplier;
    std::int64_t total;
  };
  // 12,000 points in 7 big squares and 3 countries.
  const Case cases[] = {
      {"points alone", 0, 0, false, false, 12000},
      {"500 a big square", 500, 0, false, false, 12000 + 7 * 500},
      {"500 a big square, 1000 a country", 500, 1000, false, false, 12000 + 3500 + 3000},
      {"big squares multiply", 0, 0, true, false, 12000 * 7},
      {"both multiply", 0, 0, true, true, 12000 * 7 * 3},
      {"multiplier and bonus", 0, 100, true, false, 12000 * 7 + 300},
  };
  for (const Case& c : cases) {
    ContestRules rules = region1();
    rules.squareBonus = c.squareBonus;
    rules.countryBonus = c.countryBonus;
    rules.squareMultiplier = c.squareMultiplier;
    rules.countryMultiplier = c.countryMultiplier;
    const Claim claim = claimOf(rules, 12000, 7, 3);
    EXPECT_EQ(claim.total, c.total) << c.what;
    EXPECT_EQ(claim.contactPoints, 12000) << c.what;
    EXPECT_EQ(claim.squareBonusPoints, 7 * c.squareBonus) << c.what;
    EXPECT_EQ(claim.countryBonusPoints, 3 * c.countryBonus) << c.what;
  }
}

TEST(ScoringTest, RuleSetsAreFoundByName) {
  EXPECT_EQ(rulesNamed("r1")->formula, PointsFormula::Region1);
  EXPECT_EQ(rulesNamed("logger")->formula, PointsFormula::Logger);
  EXPECT_FALSE(rulesNamed("R1").has_value());
  EXPECT_FALSE(rulesNamed("").has_value());
}

}  // namespace
}  // namespace contest
