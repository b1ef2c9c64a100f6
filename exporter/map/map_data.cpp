/*
 * Turns the embedded map text into land rings and border lines in degrees. parseMapData goes line
 * by line: a region line sets the limits that alongCut compares against, and a line starting with
 * L or B goes to parseShape, which adds up its numbers and passes each point through addDensified.
 * mapData does this at its first call and then hands out the same constant object.
 */
#include "exporter/map/map_data.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace exporter {

extern const char kMapEuropeData[];  // generated from data/map_europe.txt

namespace {

// Long straight sides (the region's cut) are split, so that they bend with
// the projection as the parallels and meridians do.
constexpr double kMaxStepDegrees = 1.0;

bool readNumber(std::string_view& line, long& value) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  std::size_t start = i;
  if (i < line.size() && line[i] == '-') ++i;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
  // Without a digit the view stays untouched, which ends the loop in parseShape.
  if (i == start || (i == start + 1 && line[start] == '-')) return false;
  value = std::stol(std::string(line.substr(start, i - start)));
  line.remove_prefix(i);
  return true;
}

void addDensified(std::vector<GeoPoint>& points, GeoPoint p) {
  if (!points.empty()) {
    GeoPoint a = points.back();
    double span = std::fmax(std::fabs(p.latitude - a.latitude), std::fabs(p.longitude - a.longitude));
    // A side spanning 2.5 degrees gets 3 steps, so two points go in between; a span of up to 1
    // degree adds none.
    int steps = static_cast<int>(std::ceil(span / kMaxStepDegrees));
    for (int i = 1; i < steps; ++i) {
      double t = static_cast<double>(i) / steps;
      points.push_back(
          {a.latitude + t * (p.latitude - a.latitude), a.longitude + t * (p.longitude - a.longitude)});
    }
  }
  points.push_back(p);
}

MapShape parseShape(std::string_view line) {
  MapShape shape;
  shape.land = line[0] == 'L';
  line.remove_prefix(1);
  long x = 0, y = 0, dx = 0, dy = 0;
  while (readNumber(line, dx) && readNumber(line, dy)) {
    // Differences in hundredths of a degree, longitude first, counted from 0: 1000 5000 50 -20
    // gives 50.00 N 10.00 E, then 49.80 N 10.50 E.
    x += dx;
    y += dy;
    addDensified(shape.points, {static_cast<double>(y) / 100.0, static_cast<double>(x) / 100.0});
  }
  if (shape.land && !shape.points.empty()) {
    // The closing side is split too; the repeated first point is dropped afterwards.
    GeoPoint first = shape.points.front();
    addDensified(shape.points, first);
    shape.points.pop_back();
  }
  return shape;
}

}  // namespace

// Exact comparison also holds for the points addDensified puts in: between equal longitudes it
// adds 0, so the value stays the same.
bool MapData::alongCut(GeoPoint a, GeoPoint b) const {
  return (a.longitude == b.longitude && (a.longitude == west || a.longitude == east)) ||
         (a.latitude == b.latitude && (a.latitude == south || a.latitude == north));
}

MapData parseMapData(std::string_view text) {
  MapData data;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.rfind("# Region:", 0) == 0) {
      std::sscanf(std::string(line).c_str(), "# Region: longitude %lf to %lf, latitude %lf to %lf",
                  &data.west, &data.east, &data.south, &data.north);
    } else if (!line.empty() && (line[0] == 'L' || line[0] == 'B')) {
      MapShape shape = parseShape(line);
      if (shape.points.size() >= 2) data.shapes.push_back(std::move(shape));
    }
  }
  return data;
}

const MapData& mapData() {
  static const MapData data = parseMapData(kMapEuropeData);
  return data;
}

}  // namespace exporter
