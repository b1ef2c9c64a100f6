// Positions on the earth for the map: locators checked for their shape and
// turned into degrees, and the azimuthal equidistant projection around the
// own position (distances and directions from the centre are true).
#pragma once

#include <optional>
#include <string_view>

#include "contest/locator.h"

namespace exporter {

struct GeoPoint {
  double latitude = 0;   // degrees north
  double longitude = 0;  // degrees east, -180 to 180
};

// Two letters A-R, two digits, and optionally two letters A-X.
bool isLocatorShape(std::string_view locator);

// The centre of the locator's subsquare (of its big square for four
// characters); nothing for a text that is not a locator's shape.
std::optional<GeoPoint> locatorCentre(std::string_view locator);

// The south-west corner of a big square ("JO62").
std::optional<GeoPoint> bigSquareCorner(std::string_view name);

// Kilometres east and north on the plane of the projection.
struct PlanePoint {
  double x = 0;
  double y = 0;
};

class AzimuthalProjection {
 public:
  explicit AzimuthalProjection(GeoPoint centre);
  PlanePoint project(GeoPoint point) const;

 private:
  double centreLongitude_;
  double sinCentreLatitude_;
  double cosCentreLatitude_;
};

using contest::kEarthRadiusKm;

}  // namespace exporter
