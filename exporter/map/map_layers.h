// The layers of the map frame, each appended to the SVG text in the order
// they are drawn: land and borders, grid, worked squares, rings, contacts,
// labels. Everything is cut at the frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exporter/map/contest_map.h"
#include "exporter/map/map_data.h"
#include "exporter/map/map_geometry.h"
#include "exporter/map/svg_writer.h"

namespace exporter {

// The projection and where it lies on the page.
class MapCanvas {
 public:
  MapCanvas(const MapLayout& layout, GeoPoint centre);
  Point toPage(GeoPoint point) const { return toPage(projection_.project(point)); }
  Point toPage(PlanePoint km) const;
  const Rect& frame() const { return frame_; }
  const MapLayout& layout() const { return layout_; }
  // Latitudes and longitudes that can reach the frame.
  double latitudeFrom() const { return latitudeFrom_; }
  double latitudeTo() const { return latitudeTo_; }
  double longitudeFrom() const { return longitudeFrom_; }
  double longitudeTo() const { return longitudeTo_; }

 private:
  MapLayout layout_;
  AzimuthalProjection projection_;
  Rect frame_;
  double latitudeFrom_, latitudeTo_, longitudeFrom_, longitudeTo_;
};

struct PlacedContact {
  Point page;
  std::int64_t km = 0;
  bool inside = true;  // false: beyond the frame, only its line is drawn
};

void drawLand(std::string& svg, const MapCanvas& canvas, const MapData& data);
void drawGrid(std::string& svg, const MapCanvas& canvas);
void drawWorkedSquares(std::string& svg, const MapCanvas& canvas, const std::vector<WorkedSquare>& squares);
void drawRings(std::string& svg, const MapCanvas& canvas);
// The rings' labels, drawn over the contact lines with their halo.
void drawRingLabels(std::string& svg, const MapCanvas& canvas);
void drawContacts(std::string& svg, const MapCanvas& canvas, const std::vector<PlacedContact>& contacts);
void drawCentreMarker(std::string& svg, const MapCanvas& canvas);
void drawFieldNames(std::string& svg, const MapCanvas& canvas);
void drawSquareNames(std::string& svg, const MapCanvas& canvas, const std::vector<WorkedSquare>& squares);
void drawLongestLabel(std::string& svg, const MapCanvas& canvas, Point dot, const std::string& text);

}  // namespace exporter
