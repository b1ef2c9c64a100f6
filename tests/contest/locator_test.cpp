// Locator positions and distances: the worked values, the meridians, and
// locators of any characters.
#include "contest/locator.h"

#include <cmath>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

namespace contest {
namespace {

struct DistanceCase {
  const char* own;
  const char* partner;
  double km;  // to 0.01
  int points;
  const char* pointsText;
};

class DistanceTest : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(DistanceTest, WorkedValues) {
  const DistanceCase& c = GetParam();
  Position own = locatorToPosition(c.own);
  Position partner = locatorToPosition(c.partner);
  if (c.km >= 0) {
    EXPECT_NEAR(distanceKm(own, partner), c.km, 0.005);
  }
  EXPECT_EQ(pointsBetween(own, partner), c.points);
  EXPECT_EQ(pointsTextFor(pointsBetween(own, partner)), c.pointsText);
}

INSTANTIATE_TEST_SUITE_P(Table, DistanceTest,
                         ::testing::Values(DistanceCase{"JO62QM", "JO62QM", -1, 1, "    1"},
                                           DistanceCase{"JO62QM", "JO62QN", 4.63, 5, "    5"},
                                           DistanceCase{"JO62QM", "JO62RM", 5.64, 6, "    6"},
                                           DistanceCase{"JO62QM", "JN58TD", 501.81, 502, "  502"},
                                           DistanceCase{"JO62QM", "IO91WM", 928.60, 929, "  929"},
                                           DistanceCase{"AA00AA", "RR99XX", 20001.03, 20001, "20001"}));

TEST(LocatorTest, OnlyTheLongitudeDifferenceCounts) {
  // Across the zero meridian (fields I and J) and the 180th (fields R and A):
  // one subsquare apart either way gives the same distance as inside a field.
  Position a = locatorToPosition("IO91XM");
  Position b = locatorToPosition("JO01AM");
  Position c = locatorToPosition("JO01AM");
  Position d = locatorToPosition("JO01BM");
  EXPECT_NEAR(distanceKm(a, b), distanceKm(c, d), 1e-6);
  Position r = locatorToPosition("RO91XM");
  Position s = locatorToPosition("AO01AM");
  EXPECT_NEAR(distanceKm(r, s), distanceKm(c, d), 1e-6);
}

TEST(LocatorTest, PositionIsTheCentreOfTheSubsquare) {
  Position p = locatorToPosition("JO62QM");
  const double pi = 3.141592654;
  // J: 9*20+180 = 360; 6*2 = 12; Q = 16/12; centre 1/24.
  EXPECT_NEAR(p.longitude * 180 / pi, 360 + 12 + 16 / 12.0 + 1 / 24.0, 1e-9);
  EXPECT_NEAR(p.latitude * 180 / pi, 14 * 10 - 90 + 2 + 12 / 24.0 + 1 / 48.0, 1e-9);
}

TEST(LocatorTest, AnyCharactersGiveAFiniteDistance) {
  Position own = locatorToPosition("JO62QM");
  for (const char* odd : {"", "J", "JO6", "\x01\x02\x03\x04\x05\x06", "zzzzzz", "\xff\xff\xff\xff\xff\xff",
                          "999999", "JO62QM\x00", "AA00AA"}) {
    double km = distanceKm(own, locatorToPosition(odd));
    EXPECT_TRUE(std::isfinite(km)) << odd;
    EXPECT_GE(pointsBetween(own, locatorToPosition(odd)), 0);
  }
  // The antipode needs the arc cosine at its limit.
  Position north{0, 3.141592654 / 2};
  Position south{0, -3.141592654 / 2};
  EXPECT_NEAR(distanceKm(north, south), 3.141592654 * 6368, 0.01);
  EXPECT_EQ(distanceKm(north, north), 0);
}

TEST(LocatorTest, MissingPlacesTakeThePreviousCode) {
  Position shortOne = locatorToPosition("JO62Q");
  Position filled = locatorToPosition("JO62QQ");
  EXPECT_EQ(shortOne.latitude, filled.latitude);
  EXPECT_EQ(shortOne.longitude, filled.longitude);
}

// Beam headings from the subsquare centres, computed independently with
// vectors on the unit sphere (the course is the direction of the partner's
// vector projected into the own point's tangent plane).
struct BearingCase {
  const char* own;
  const char* partner;
  int degrees;  // -1: no bearing
};

class BearingTest : public ::testing::TestWithParam<BearingCase> {};

TEST_P(BearingTest, FromCentreToCentre) {
  const BearingCase& c = GetParam();
  std::optional<int> got = bearingDegrees(locatorToPosition(c.own), locatorToPosition(c.partner));
  if (c.degrees < 0) {
    EXPECT_FALSE(got.has_value()) << c.own << " " << c.partner;
  } else {
    ASSERT_TRUE(got.has_value()) << c.own << " " << c.partner;
    EXPECT_EQ(*got, c.degrees) << c.own << " " << c.partner;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BearingTest,
                         ::testing::Values(BearingCase{"JO62QM", "JN58TD", 195},  // south-west
                                           BearingCase{"JN58TD", "JO62QM", 14},   // and back
                                           BearingCase{"JO62QM", "IO91WM", 268},  // west, over 0 degrees
                                           BearingCase{"JO62QM", "KO85TS", 67},   // east
                                           BearingCase{"JO62QM", "JO62QN", 0},    // 359.99 shows 0
                                           BearingCase{"JO62QM", "JO62RM", 90},
                                           BearingCase{"RO91XM", "AO01AM", 90},  // across the date line
                                           BearingCase{"AO01AM", "RO91XM", 270},
                                           BearingCase{"JO62QM", "JR00AA", 355},   // the north pole's field
                                           BearingCase{"JO62QM", "JA00AA", 180},   // the south pole's field
                                           BearingCase{"FN31PR", "JO62QM", 47},    // over the Atlantic
                                           BearingCase{"JO62QM", "JO62QM", -1}));  // the own subsquare

struct ShapeCase {
  const char* text;
  bool shape;
};

class LocatorShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(LocatorShapeTest, LettersDigitsLetters) {
  EXPECT_EQ(isLocatorShape(GetParam().text), GetParam().shape) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, LocatorShapeTest,
                         ::testing::Values(ShapeCase{"JO62QM", true}, ShapeCase{"jo62qm", true},
                                           ShapeCase{"RR99XX", true}, ShapeCase{"AA00AA", true},
                                           ShapeCase{"JN7OAB", false},  // letter O for a zero
                                           ShapeCase{"JO\xEA"
                                                     "2QM",
                                                     false},  // a CP437 letter
                                           ShapeCase{"SO62QM", false}, ShapeCase{"JO62QY", false},
                                           ShapeCase{"JO62Q", false}, ShapeCase{"JO62QMA", false},
                                           ShapeCase{"JO62", false}, ShapeCase{"", false}));

TEST(LocatorTest, FoldLocatorUpperCasesOnlyLetters) { EXPECT_EQ(foldLocator("jo62qm"), "JO62QM"); }

TEST(LocatorTest, BigSquareShapeIsTheLocatorsFirstFour) {
  for (const char* good : {"JO62", "jo62", "AA00", "RR99"}) EXPECT_TRUE(isBigSquareShape(good)) << good;
  for (const char* bad : {"", "JO6", "JO62QM", "SO62", "JS62", "J062", "JOA2", "JO 6"})
    EXPECT_FALSE(isBigSquareShape(bad)) << bad;
}

// Halves go up; the points of every earlier contest were made so.
TEST(LocatorTest, WholeKilometresRoundHalvesUp) {
  const std::pair<double, long> cases[] = {{0.0, 0}, {0.49, 0}, {0.5, 1}, {501.5, 502}, {928.499, 928}};
  for (const auto& [km, whole] : cases) EXPECT_EQ(wholeKm(km), whole) << km;
}

// Degrees as an atlas gives them, the fields A-J west of Greenwich.
TEST(LocatorTest, DegreesOfASubsquaresCentre) {
  struct Case {
    const char* locator;
    double latitude, longitude;
  };
  const Case cases[] = {
      {"JO62QM", 52 + 12.5 / 24, 12 + 16.5 / 12},
      {"IO91WM", 51 + 12.5 / 24, -2 + 22.5 / 12},
      {"FN31PR", 41 + 17.5 / 24, -74 + 15.5 / 12},
      {"AA00AA", -90 + 0.5 / 24, -180 + 0.5 / 12},
  };
  for (const Case& c : cases) {
    Degrees d = degreesOf(locatorToPosition(c.locator));
    EXPECT_NEAR(d.latitude, c.latitude, 1e-7) << c.locator;
    EXPECT_NEAR(d.longitude, c.longitude, 1e-7) << c.locator;
  }
}

}  // namespace
}  // namespace contest
