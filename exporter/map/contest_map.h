// The contest map: an SVG page with the contacts of one contest drawn from the
// own locator on an azimuthal equidistant projection, the coastlines and
// borders, the Maidenhead grid with the worked big squares and a title block.
// All texts of the input are CP437; the SVG is UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exporter/map/map_geometry.h"

namespace exporter {

struct MapContact {
  std::int64_t serial = 0;  // the record's serial number, named in the findings
  std::string call;
  std::string locator;  // six characters (four give the big square's centre)
  std::int64_t km = 0;  // the points of the record
  bool duplicate = false;
};

struct WorkedSquare {
  std::string name;  // four characters, "JO62"
  std::int64_t contacts = 0;
};

// The figures of the title block are the evaluator's; the map draws what it
// is given and counts nothing itself.
struct MapInput {
  std::string ownCall;
  std::string ownLocator;
  std::string scoringGroup;
  std::string contestName;  // may be empty
  std::string date;         // as it is to stand there, "06.06.2026"
  std::int64_t contactCount = 0;
  std::int64_t points = 0;
  std::int64_t bigSquareCount = 0;
  std::int64_t countryCount = 0;
  MapContact longest;                  // call, locator and km of the longest contact
  std::vector<std::string> countries;  // names of the worked countries, may be empty
  std::vector<MapContact> contacts;
  std::int64_t contactsLeftOut = 0;  // contacts of the log beyond those given, not drawn
  std::vector<WorkedSquare> workedSquares;
};

// Where the map lies on the page, in the SVG's user units (0.1 mm).
struct MapLayout {
  double frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
  double centreX = 0, centreY = 0;
  double unitsPerKm = 0;
  double radiusKm = 0;         // from the centre to the frame's side
  bool hasCentre = false;      // false: no own locator, the centre is only a place
  double centreLatitude = 0;   // degrees north
  double centreLongitude = 0;  // degrees east, -180 to 180
};

struct ContestMap {
  std::string svg;                           // the whole file, UTF-8
  std::vector<std::string> findings;         // CP437, one line each: what the map left out and why
  std::vector<std::int64_t> findingSerials;  // beside each finding: the contact's serial, 0 for none
  MapLayout layout;
  std::int64_t contactsDrawn = 0;
};

ContestMap renderContestMap(const MapInput& input);

// The frame of the page and the scale that shows radiusKm around the centre
// from the frame's middle to its sides.
MapLayout mapLayout(GeoPoint centre, bool hasCentre, double radiusKm);

}  // namespace exporter
