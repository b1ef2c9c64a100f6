#include "contest/locator.h"

#include <algorithm>
#include <cmath>

#include "contest/log_record.h"

namespace contest {
namespace {

// The ten-digit values the distances of earlier contests were computed with.
constexpr double kPi = 3.141592654;
// More digits here or in kPi could tip a distance close to a half kilometre into another whole
// number, and so change a score.
constexpr double kHalfPi = 1.570796327;

double radians(double degrees) { return degrees / 180.0 * kPi; }

bool between(char c, char low, char high) { return c >= low && c <= high; }

char upper(char c) { return between(c, 'a', 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// Without a folded copy: the exporter asks this for every line of a log.
bool isLocatorShape(std::string_view locator) {
  if (locator.size() != 6) return false;
  auto at = [locator](std::size_t i) { return upper(locator[i]); };
  return between(at(0), 'A', 'R') && between(at(1), 'A', 'R') && between(at(2), '0', '9') &&
         between(at(3), '0', '9') && between(at(4), 'A', 'X') && between(at(5), 'A', 'X');
}

bool isBigSquareShape(std::string_view name) {
  if (name.size() != 4) return false;
  std::string up = foldLocator(name);
  return between(up[0], 'A', 'R') && between(up[1], 'A', 'R') && between(up[2], '0', '9') &&
         between(up[3], '0', '9');
}

std::string foldLocator(std::string_view locator) {
  std::string up(locator);
  for (char& c : up) c = upper(c);
  return up;
}

Position locatorToPosition(std::string_view locator) {
  int c[6] = {};
  for (std::size_t i = 0; i < 6; ++i) {
    int code = i < locator.size() ? static_cast<unsigned char>(locator[i]) : 0;
    c[i] = code != 0 ? code : (i > 0 ? c[i - 1] : 0);
  }
  // A gives 180, J gives 360 and stays, K gives 380 and becomes 20. JO62QM ends at 360 + 12 +
  // 16/12 + 1/24 = 373.375 degrees east and 50 + 2 + 12/24 + 1/48 = 52.521 north.
  double fieldLongitude = std::abs((c[0] - 65) * 20) + 180;
  if (fieldLongitude > 360) fieldLongitude -= 360;
  double fieldLatitude = (c[1] - 65) * 10 - 90;
  double longitude = fieldLongitude + (c[2] - 48) * 2 + (c[4] - 65) / 12.0 + 1 / 24.0;
  double latitude = fieldLatitude + (c[3] - 48) + (c[5] - 65) / 24.0 + 1 / 48.0;
  return {radians(longitude), radians(latitude)};
}

double distanceKm(const Position& own, const Position& partner) {
  double x = std::cos(std::abs(own.longitude - partner.longitude)) * std::cos(own.latitude) *
                 std::cos(partner.latitude) +
             std::sin(own.latitude) * std::sin(partner.latitude);
  // Rounding can push the cosine a hair beyond 1; the arc tangent form of the
  // arc cosine needs the limits spelt out.
  x = std::clamp(x, -1.0, 1.0);
  double root = std::sqrt(1 - x * x);
  // With x at 1 or -1 the root is 0 and cannot divide; copysign then yields an angle of 0 or kPi.
  double angle = root > 0 ? kHalfPi - std::atan(x / root) : kHalfPi - std::copysign(kHalfPi, x);
  return angle * kEarthRadiusKm;
}

long wholeKm(double km) {
  // Halves up by truncation, as the points of every earlier contest were made.
  return static_cast<long>(km + 0.5);  // NOLINT(bugprone-incorrect-roundings)
}

int pointsBetween(const Position& own, const Position& partner) {
  // Exact comparison works since equal locators go through identical arithmetic; without this case
  // the distance 0 would score 0.
  if (own.longitude == partner.longitude && own.latitude == partner.latitude) return 1;
  return static_cast<int>(wholeKm(distanceKm(own, partner)));
}

Degrees degreesOf(const Position& position) {
  double longitude = position.longitude * 180.0 / kPi;
  // 373.375 becomes 13.375.
  if (longitude >= 180) longitude -= 360;
  return {position.latitude * 180.0 / kPi, longitude};
}

std::optional<int> bearingDegrees(const Position& own, const Position& partner) {
  if (own.longitude == partner.longitude && own.latitude == partner.latitude) return std::nullopt;
  double east = partner.longitude - own.longitude;
  double y = std::sin(east) * std::cos(partner.latitude);
  double x = std::cos(own.latitude) * std::sin(partner.latitude) -
             std::sin(own.latitude) * std::cos(partner.latitude) * std::cos(east);
  double degrees = std::atan2(y, x) * 180.0 / kPi;
  int whole = static_cast<int>(std::lround(degrees));
  // atan2 gives -180 to 180, so due west, -90, becomes 270.
  return ((whole % 360) + 360) % 360;
}

std::string pointsTextFor(int points) { return alignInColumn(std::to_string(points), kRecord.points); }

}  // namespace contest
