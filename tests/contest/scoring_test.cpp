// What counts as a contact, and the totals a log claims.
#include "contest/scoring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace contest
