#include "exporter/map/map_geometry.h"

#include <cmath>
#include <numbers>
#include <string>

// The locator arithmetic is the one the points were computed with, so that a
// contact lies on the map where its distance says.
#include "contest/locator.h"

namespace exporter {
namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;  // of the projection
// The subsquare AA lies this far from its big square's south-west corner.
constexpr double kSubsquareHalfWidth = 1.0 / 24.0;
constexpr double kSubsquareHalfHeight = 1.0 / 48.0;

}  // namespace

std::optional<GeoPoint> bigSquareCorner(std::string_view name) {
  if (!contest::isBigSquareShape(name)) return std::nullopt;
  GeoPoint first = contest::degreesOf(contest::locatorToPosition(contest::foldLocator(name) + "AA"));
  return GeoPoint{first.latitude - kSubsquareHalfHeight, first.longitude - kSubsquareHalfWidth};
}

std::optional<GeoPoint> locatorCentre(std::string_view locator) {
  if (contest::isLocatorShape(locator))
    return contest::degreesOf(contest::locatorToPosition(contest::foldLocator(locator)));
  if (!contest::isBigSquareShape(locator)) return std::nullopt;
  GeoPoint corner = *bigSquareCorner(locator);
  return GeoPoint{corner.latitude + 0.5, corner.longitude + 1.0};
}

AzimuthalProjection::AzimuthalProjection(GeoPoint centre)
    : centreLongitude_(centre.longitude / kDegreesPerRadian),
      sinCentreLatitude_(std::sin(centre.latitude / kDegreesPerRadian)),
      cosCentreLatitude_(std::cos(centre.latitude / kDegreesPerRadian)) {}

PlanePoint AzimuthalProjection::project(GeoPoint point) const {
  double latitude = point.latitude / kDegreesPerRadian;
  double dLongitude = point.longitude / kDegreesPerRadian - centreLongitude_;
  double sinLat = std::sin(latitude), cosLat = std::cos(latitude);
  double cosDLon = std::cos(dLongitude);
  double cosAngle = sinCentreLatitude_ * sinLat + cosCentreLatitude_ * cosLat * cosDLon;
  double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, cosAngle)));
  // k = c / sin c; near the centre the limit 1, at the antipode a point far out.
  double sinAngle = std::sin(angle);
  double k = sinAngle > 1e-12 ? angle / sinAngle : (angle < 1 ? 1.0 : 1e6);
  return {kEarthRadiusKm * k * cosLat * std::sin(dLongitude),
          kEarthRadiusKm * k * (cosCentreLatitude_ * sinLat - sinCentreLatitude_ * cosLat * cosDLon)};
}

}  // namespace exporter
