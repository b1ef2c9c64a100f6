// The land and borders of the map's region, read once from the data file
// data/map_europe.txt that the build puts into the library
// (scripts/make-map-data makes the file from Natural Earth).
#pragma once

#include <string_view>
#include <vector>

#include "exporter/map/map_geometry.h"

namespace exporter {

struct MapShape {
  bool land = false;  // a closed land ring; else a border line
  std::vector<GeoPoint> points;
};

struct MapData {
  double west = 0, east = 0, south = 0, north = 0;  // the region the data was cut to
  std::vector<MapShape> shapes;

  // A ring's side along the cut of the region is no coast.
  bool alongCut(GeoPoint a, GeoPoint b) const;
};

// Parses the data file's text; lines it does not understand are left out.
MapData parseMapData(std::string_view text);

// The region's data, parsed at the first call.
const MapData& mapData();

}  // namespace exporter
