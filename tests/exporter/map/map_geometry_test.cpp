#include "exporter/map/map_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace exporter {
namespace {

TEST(MapGeometryTest, LocatorCentresInDegrees) {
  struct Case {
    std::string locator;
    double latitude, longitude;
  };
  const Case cases[] = {
      {"JO62QM", 52 + 12.5 / 24, 12 + 16.5 / 12},  // east of Greenwich
      {"IO91WM", 51 + 12.5 / 24, -2 + 22.5 / 12},  // west of it
      {"JO62", 52.5, 13},                          // the big square's centre
      {"jo62qm", 52 + 12.5 / 24, 12 + 16.5 / 12},  // folded
      {"AA00AA", -90 + 0.5 / 24, -180 + 0.5 / 12},
  };
  for (const Case& c : cases) {
    std::optional<GeoPoint> p = locatorCentre(c.locator);
    ASSERT_TRUE(p) << c.locator;
    EXPECT_NEAR(p->latitude, c.latitude, 1e-7) << c.locator;
    EXPECT_NEAR(p->longitude, c.longitude, 1e-7) << c.locator;
  }
  EXPECT_FALSE(locatorCentre("JO62QY"));
  std::optional<GeoPoint> corner = bigSquareCorner("JN58");
  ASSERT_TRUE(corner);
  EXPECT_NEAR(corner->latitude, 48, 1e-7);
  EXPECT_NEAR(corner->longitude, 10, 1e-7);
  EXPECT_FALSE(bigSquareCorner("JN5"));
}

// The contest distances of the worked values: the projection keeps every
// distance from the centre true, and the directions.
TEST(MapGeometryTest, ProjectionKeepsDistancesAndDirectionsFromTheCentre) {
  AzimuthalProjection projection(*locatorCentre("JO62QM"));
  struct Case {
    std::string locator;
    double km;
    double azimuthDegrees;  // from north, clockwise; the great circle's start
  };
  const Case cases[] = {
      {"JO62QM", 0, 0},
      {"JO62QN", 4.63, 0},
      {"JN58TD", 501.81, 195.0},
      {"IO91WM", 928.60, 268.5},
  };
  for (const Case& c : cases) {
    PlanePoint p = projection.project(*locatorCentre(c.locator));
    EXPECT_NEAR(std::hypot(p.x, p.y), c.km, 0.01) << c.locator;
    if (c.km > 100) {
      double azimuth = std::atan2(p.x, p.y) * 180 / 3.14159265358979;
      if (azimuth < 0) azimuth += 360;
      EXPECT_NEAR(azimuth, c.azimuthDegrees, 0.2) << c.locator;
    }
  }
}

}  // namespace
}  // namespace exporter
