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

// Points of a contact: the distance rounded half up, 1 in the own subsquare.
int pointsBetween(const Position& own, const Position& partner);

// The beam heading from own to partner in whole degrees 0-359 (initial course
// on the sphere, rounded; 359.6 gives 0); none within the own subsquare.
std::optional<int> bearingDegrees(const Position& own, const Position& partner);

// The points right-aligned in five characters.
std::string pointsTextFor(int points);

}  // namespace contest
