// The points of a contact as the log's points column holds them.
#include "logger/locator.h"

#include <gtest/gtest.h>

namespace logger {
namespace {

TEST(LocatorTest, PointsTextIsRightAlignedInFiveCharacters) {
  struct Case {
    int points;
    const char* text;
  };
  const Case cases[] = {{1, "    1"},   {5, "    5"},   {6, "    6"},
                        {502, "  502"}, {929, "  929"}, {20001, "20001"}};
  for (const Case& c : cases) EXPECT_EQ(pointsTextFor(c.points), c.text) << c.points;
}

TEST(LocatorTest, WorkedValueGivesItsPointsText) {
  EXPECT_EQ(pointsTextFor(pointsBetween(locatorToPosition("JO62QM"), locatorToPosition("JN58TD"))), "  502");
}

}  // namespace
}  // namespace logger
