// Positions on the earth for the map: locators and big squares placed in
// degrees by the contest's rules, and the azimuthal equidistant projection around the
// own position (distances and directions from the centre are true).
#pragma once

#include <optional>
#include <string_view>

#include "contest/locator.h"

namespace exporter {

// Degrees north and east, -180 to 180 (contest/locator.h).
using GeoPoint = contest::Degrees;

// The centre of the locator's subsquare (of its big square for a big square's
// name); nothing for a text of neither shape (contest/locator.h).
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
