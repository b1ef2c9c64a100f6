// Maidenhead locators as positions on the sphere and the distance between two
// of them in whole kilometres, the points of a contact and their column text.
// Pure functions, shared by every program that scores contacts.
#pragma once

#include <string>
#include <string_view>

#include <optional>

namespace contest {

// A locator of locator shape: two letters A-R, two digits, two letters A-X,
// either letter case. Only such a locator scores, places and has a bearing.
bool isLocatorShape(std::string_view locator);

// The locator in capitals, as it is compared, placed and written.
std::string foldLocator(std::string_view locator);

// A big square's name: the first four characters of a locator's shape, two
// letters A-R and two digits, either letter case.
bool isBigSquareShape(std::string_view name);

struct Position {
  double longitude = 0;  // radians; fields A-J lie 360 degrees higher than usual
  double latitude = 0;
};

// The centre of the locator's subsquare. Any characters give a position: a
// missing place (or code 0) takes the code of the place before it.
Position locatorToPosition(std::string_view locator);

// The radius of the sphere the distances are computed on.
constexpr double kEarthRadiusKm = 6368.0;

// Great-circle distance in km on the sphere of radius kEarthRadiusKm.
double distanceKm(const Position& own, const Position& partner);

// A distance in whole kilometres: rounded half up, as the points of every
// earlier contest were made.
long wholeKm(double km);

// Points of a contact: the distance in whole kilometres, 1 in the own
// subsquare.
int pointsBetween(const Position& own, const Position& partner);

// A position in degrees as maps and other programs take it: latitude north,
// longitude east from -180 to 180 (the fields A-J, which Position counts 360
// degrees higher, brought back).
struct Degrees {
  double latitude = 0;
  double longitude = 0;
};
Degrees degreesOf(const Position& position);

// The beam heading from own to partner in whole degrees 0-359 (initial course
// on the sphere, rounded; 359.6 gives 0); none within the own subsquare.
std::optional<int> bearingDegrees(const Position& own, const Position& partner);

// The points right-aligned in five characters.
std::string pointsTextFor(int points);

}  // namespace contest
