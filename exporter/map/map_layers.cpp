/*
 * Writes the layers of the map as SVG elements appended to the caller's string. SVG paints later
 * elements over earlier ones, so the order in which the draw functions are called decides what
 * covers what. Land, grid and squares start in degrees, go through the canvas to page units, are
 * clipped to its frame and collected in path builders that appendPath writes out. Contacts arrive
 * already placed on the page, and rings and the centre mark come straight from the canvas's
 * layout.
 */
#include "exporter/map/map_layers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "exporter/map/map_style.h"

namespace exporter {
namespace {

// Kilometres per degree along a meridian. A big square is one degree high, so this times
// unitsPerKm is its height on the page.
constexpr double kKmPerDegree = kEarthRadiusKm * std::numbers::pi / 180.0;
// Grid lines bend in the projection, so they are sampled at this spacing instead of being drawn
// from end to end.
constexpr double kGridStepDegrees = 0.5;
// Lines and rings are written with steps of at least this many units.
constexpr double kMinStep = 3;
// Big-square lines are drawn when a square is at least 4 mm high.
constexpr double kMinSquareHeight = 40;
// The own station's mark reaches this far from its centre (its outer ring of
// radius 19 and that ring's stroke).
constexpr double kCentreMarkRadius = 20;
// A capital or digit of the sans-serif labels is at most this wide per unit of size.
constexpr double kNameWidthPerSize = 0.7;

void appendPoint(std::string& svg, Point p) {
  appendNumber(svg, p.x);
  svg += ' ';
  appendNumber(svg, p.y);
}

void appendAttribute(std::string& svg, std::string_view name, double value) {
  svg += ' ';
  svg += name;
  svg += "=\"";
  appendNumber(svg, value);
  svg += '"';
}

void appendPath(std::string& svg, PathBuilder& path, std::string_view attributes) {
  // A layer with nothing in the frame leaves no element behind.
  if (path.empty()) return;
  svg += "<path ";
  svg += attributes;
  svg += " d=\"";
  svg += path.data();
  svg += "\"/>\n";
}

// A text with a white halo behind it, so that it stays readable over lines.
void appendLabel(std::string& svg, Point p, std::string_view anchor, double size, std::string_view fill,
                 const std::string& text) {
  svg += "<text";
  appendAttribute(svg, "x", p.x);
  appendAttribute(svg, "y", p.y);
  appendAttribute(svg, "font-size", size);
  svg += " text-anchor=\"";
  svg += anchor;
  svg += "\" fill=\"";
  svg += fill;
  // paint-order puts the stroke under the fill; in the default order the white halo would cover
  // the letters' edges.
  svg += "\" stroke=\"#ffffff\" stroke-width=\"5\" stroke-linejoin=\"round\" paint-order=\"stroke\">";
  svg += text;
  svg += "</text>\n";
}

// The ring is projected once and clipped twice. Clipping it as an area gives the fill sides along
// the clip rectangle; stroked, those would look like a coast, so the coast is clipped separately
// as a line. The shape must have at least one point, because the index below is taken modulo the
// count; parseMapData keeps only shapes of two or more.
void drawLandShape(const MapCanvas& canvas, const MapData& data, const MapShape& shape, PathBuilder& fill,
                   PathBuilder& coast) {
  std::vector<Point> page;
  page.reserve(shape.points.size());
  for (GeoPoint p : shape.points) page.push_back(canvas.toPage(p));
  // The fill reaches a little beyond the frame, so that no seam shows at it.
  Rect outset = canvas.frame();
  outset.left -= 2, outset.top -= 2, outset.right += 2, outset.bottom += 2;
  std::vector<Point> ring = clipRing(page, outset);
  if (ring.size() >= 3) {
    fill.moveTo(ring[0]);
    for (std::size_t i = 1; i < ring.size(); ++i) fill.lineTo(ring[i]);
    fill.close();
  }
  ClippedLine line(coast, canvas.frame());
  // One step more than there are points, so that the closing side is drawn too: four points give k
  // = 0, 1, 2, 3, 0.
  for (std::size_t i = 0; i <= page.size(); ++i) {
    std::size_t k = i % page.size();
    if (i > 0 && data.alongCut(shape.points[i - 1], shape.points[k])) {
      line.skipTo(page[k]);
    } else {
      line.to(page[k]);
    }
  }
}

void drawGridLine(PathBuilder& path, const MapCanvas& canvas, GeoPoint from, GeoPoint to) {
  double span = std::fmax(std::fabs(to.latitude - from.latitude), std::fabs(to.longitude - from.longitude));
  // From 40 to 60 degrees this makes 40 steps and 41 points. At least one step keeps the division
  // below defined when both ends are equal.
  int steps = std::max(1, static_cast<int>(std::ceil(span / kGridStepDegrees)));
  ClippedLine line(path, canvas.frame());
  for (int i = 0; i <= steps; ++i) {
    double t = static_cast<double>(i) / steps;
    line.to(canvas.toPage(GeoPoint{from.latitude + t * (to.latitude - from.latitude),
                                   from.longitude + t * (to.longitude - from.longitude)}));
  }
}

// Both drawRings and drawRingLabels take their distances from here, so labels and circles match.
// The corner of a square frame lies sqrt(2) times as far out as its side: a radius of 1000 km
// reaches 1414 km and gives rings at 100, 200, 500 and 1000 km.
std::vector<double> ringDistances(const MapCanvas& canvas) {
  std::vector<double> rings;
  double reach = canvas.layout().radiusKm * std::numbers::sqrt2;
  for (double km : {100.0, 200.0, 500.0, 1000.0, 1500.0, 2000.0}) {
    if (km < reach) rings.push_back(km);
  }
  for (int km = 2500; km < reach; km += 500) rings.push_back(km);
  return rings;
}

Rect inset(const Rect& r, double by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

}  // namespace

MapCanvas::MapCanvas(const MapLayout& layout, GeoPoint centre)
    : layout_(layout),
      projection_(centre),
      frame_{layout.frameLeft, layout.frameTop, layout.frameRight, layout.frameBottom} {
  // The factor 1.5 covers the frame's corners (sqrt(2) is about 1.41) and the extra degree is a
  // margin. At about 111 km per degree, a radius of 1000 km gives some 14.5 degrees.
  double span = layout.radiusKm * 1.5 / kKmPerDegree + 1;
  latitudeFrom_ = std::fmax(-89.5, centre.latitude - span);
  latitudeTo_ = std::fmin(89.5, centre.latitude + span);
  double farthest = std::fmax(std::fabs(latitudeFrom_), std::fabs(latitudeTo_));
  // Meridians draw together towards the poles, so the span in longitude is widened for the
  // latitude farthest from the equator: around 50 N with 14.5 degrees that is 64.5, giving about
  // 34 degrees to each side. Beyond 85 degrees the full circle is taken.
  double lonSpan = farthest > 85 ? 180 : std::fmin(180, span / std::cos(farthest * std::numbers::pi / 180));
  // The limits are not wrapped and may pass 180 degrees; the projection takes sines and cosines of
  // the longitude, so such values still land in the right place.
  longitudeFrom_ = centre.longitude - lonSpan;
  longitudeTo_ = centre.longitude + lonSpan;
}

Point MapCanvas::toPage(PlanePoint km) const {
  // North is positive on the plane, but y grows downwards on the page, hence the minus.
  return {layout_.centreX + km.x * layout_.unitsPerKm, layout_.centreY - km.y * layout_.unitsPerKm};
}

void drawLand(std::string& svg, const MapCanvas& canvas, const MapData& data) {
  PathBuilder fill(kMinStep), coast(kMinStep), borders(kMinStep);
  for (const MapShape& shape : data.shapes) {
    if (shape.land) {
      drawLandShape(canvas, data, shape, fill, coast);
      continue;
    }
    // A fresh line for each shape keeps the end of one border from being joined to the start of
    // the next.
    ClippedLine line(borders, canvas.frame());
    for (GeoPoint p : shape.points) line.to(canvas.toPage(p));
  }
  // All rings share one path, and under the even-odd rule a ring lying inside another cuts a hole
  // into it.
  std::string fillStyle = "fill=\"" + std::string(kLandColour) + "\" fill-rule=\"evenodd\" stroke=\"none\"";
  appendPath(svg, fill, fillStyle);
  appendPath(svg, borders,
             "fill=\"none\" stroke=\"" + std::string(kBorderColour) +
                 "\" stroke-width=\"3\" stroke-dasharray=\"10 5\" stroke-linejoin=\"round\"");
  appendPath(svg, coast,
             "fill=\"none\" stroke=\"" + std::string(kCoastColour) +
                 "\" stroke-width=\"3\" stroke-linejoin=\"round\"");
}

void drawGrid(std::string& svg, const MapCanvas& canvas) {
  PathBuilder fields(kMinStep), squares(kMinStep);
  // At about 111 km per degree this needs some 0.36 units per km; below that only the field lines
  // are drawn.
  bool showSquares = canvas.layout().unitsPerKm * kKmPerDegree >= kMinSquareHeight;
  double lat0 = canvas.latitudeFrom(), lat1 = canvas.latitudeTo();
  double lon0 = canvas.longitudeFrom(), lon1 = canvas.longitudeTo();
  // Square sides lie on even longitudes, so the loop starts at the first one within the range:
  // -23.7 gives ceil(-11.85) * 2 = -22.
  for (long lon = static_cast<long>(std::ceil(lon0 / 2)) * 2; lon <= lon1; lon += 2) {
    // Fields are 20 degrees wide, counted from -180: 20 gives 200 % 20 = 0, a field line, while 22
    // leaves 2. The test for 0 also holds for longitudes below -180, where the remainder can be
    // negative.
    bool field = (lon + 180) % 20 == 0;
    if (!field && !showSquares) continue;
    double l = static_cast<double>(lon);
    drawGridLine(field ? fields : squares, canvas, {lat0, l}, {lat1, l});
  }
  for (long lat = static_cast<long>(std::ceil(lat0)); lat <= lat1; ++lat) {
    bool field = (lat + 90) % 10 == 0;
    if (!field && !showSquares) continue;
    double l = static_cast<double>(lat);
    drawGridLine(field ? fields : squares, canvas, {l, lon0}, {l, lon1});
  }
  std::string colour(kGridColour);
  appendPath(svg, squares,
             "fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"1.2\" stroke-opacity=\"0.7\"");
  appendPath(svg, fields, "fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"4\"");
}

void drawWorkedSquares(std::string& svg, const MapCanvas& canvas, const std::vector<WorkedSquare>& squares) {
  // One path per shade, at the same index as in kSquareShades; squareShadeOf must return an index
  // within that table.
  std::vector<PathBuilder> shades(kSquareShades.size());
  for (const WorkedSquare& square : squares) {
    std::optional<GeoPoint> corner = bigSquareCorner(square.name);
    if (!corner || square.contacts <= 0) continue;
    std::vector<Point> ring;
    const GeoPoint corners[] = {*corner,
                                {corner->latitude + 1, corner->longitude},
                                {corner->latitude + 1, corner->longitude + 2},
                                {corner->latitude, corner->longitude + 2}};
    for (int side = 0; side < 4; ++side) {
      GeoPoint a = corners[side], b = corners[(side + 1) % 4];
      // Eight points per side let the outline bend with the projection. The side's end is left out
      // because the next side starts there, so a square has 32 points before clipping.
      for (int i = 0; i < 8; ++i) {
        double t = i / 8.0;
        ring.push_back(canvas.toPage(GeoPoint{a.latitude + t * (b.latitude - a.latitude),
                                              a.longitude + t * (b.longitude - a.longitude)}));
      }
    }
    ring = clipRing(ring, canvas.frame());
    // Fewer than three points enclose no area, as with a square outside the frame.
    if (ring.size() < 3) continue;
    PathBuilder& path = shades[squareShadeOf(square.contacts)];
    path.moveTo(ring[0]);
    for (std::size_t i = 1; i < ring.size(); ++i) path.lineTo(ring[i]);
    path.close();
  }
  for (std::size_t s = 0; s < shades.size(); ++s) {
    appendPath(svg, shades[s],
               "fill=\"" + std::string(kSquareColour) + "\" fill-opacity=\"" +
                   std::string(kSquareShades[s].opacity) + "\" stroke=\"" + std::string(kSquareColour) +
                   "\" stroke-width=\"1.5\"");
  }
}

void drawRings(std::string& svg, const MapCanvas& canvas) {
  const MapLayout& layout = canvas.layout();
  std::vector<double> rings = ringDistances(canvas);
  svg += "<g fill=\"none\" stroke=\"#3c4650\" stroke-width=\"2.5\" stroke-dasharray=\"14 8\">\n";
  // Distances from the centre are true in this projection, so a ring is a plain circle. It is
  // written whole, not clipped to the frame.
  for (double km : rings) {
    svg += "<circle";
    appendAttribute(svg, "cx", layout.centreX);
    appendAttribute(svg, "cy", layout.centreY);
    appendAttribute(svg, "r", km * layout.unitsPerKm);
    svg += "/>\n";
  }
  svg += "</g>\n";
}

void drawRingLabels(std::string& svg, const MapCanvas& canvas) {
  std::vector<double> rings = ringDistances(canvas);
  Rect labelArea = inset(canvas.frame(), 80);
  for (double km : rings) {
    // The labels stand on the north-west diagonal, where the corner gives them room.
    Point p = canvas.toPage(PlanePoint{-km * std::numbers::sqrt2 / 2, km * std::numbers::sqrt2 / 2});
    // The point for 500 km lies about 354 km west and 354 km north of the centre. A ring whose
    // point falls outside the inset area loses only its label.
    if (!labelArea.contains(p)) continue;
    std::string text;
    appendNumber(text, km);
    appendLabel(svg, p, "middle", 24, "#3c4650", text + " km");
  }
}

void drawContacts(std::string& svg, const MapCanvas& canvas, const std::vector<PlacedContact>& contacts) {
  const MapLayout& layout = canvas.layout();
  Point centre{layout.centreX, layout.centreY};
  // Lines and dots are gathered per distance class, so each colour is written once, and all dots
  // follow all lines and lie on top of them.
  std::vector<std::string> lines(kDistanceClasses.size()), dots(kDistanceClasses.size());
  for (const PlacedContact& contact : contacts) {
    std::size_t c = distanceClassOf(contact.km);
    Point a = centre, b = contact.page;
    // For a contact outside the frame the segment is cut at the frame, and the contact is dropped
    // if nothing of it is left. Its line then ends at the frame, without a dot.
    if (!contact.inside && !clipSegment(a, b, canvas.frame())) continue;
    std::string& line = lines[c];
    line += 'M';
    appendPoint(line, a);
    line += 'l';
    // The step is taken between the rounded ends. For 10.4 and 20.6 that is 21 - 10 = 11; rounding
    // the difference 10.2 would give 10 and stop one unit short of the rounded end.
    appendNumber(line, std::lround(b.x) - std::lround(a.x));
    line += ' ';
    appendNumber(line, std::lround(b.y) - std::lround(a.y));
    if (!contact.inside) continue;
    dots[c] += "<circle cx=\"";
    appendNumber(dots[c], contact.page.x);
    dots[c] += "\" cy=\"";
    appendNumber(dots[c], contact.page.y);
    dots[c] += "\" r=\"7\"/>";
  }
  svg += "<g fill=\"none\" stroke-width=\"2.5\" stroke-linecap=\"round\">\n";
  for (std::size_t c = 0; c < lines.size(); ++c) {
    if (lines[c].empty()) continue;
    svg += "<path stroke=\"" + std::string(kDistanceClasses[c].colour) + "\" d=\"" + lines[c] + "\"/>\n";
  }
  svg += "</g>\n<g stroke=\"#1a1a1a\" stroke-width=\"1.5\">\n";
  for (std::size_t c = 0; c < dots.size(); ++c) {
    if (dots[c].empty()) continue;
    svg += "<g fill=\"" + std::string(kDistanceClasses[c].colour) + "\">" + dots[c] + "</g>\n";
  }
  svg += "</g>\n";
}

void drawCentreMarker(std::string& svg, const MapCanvas& canvas) {
  const MapLayout& layout = canvas.layout();
  svg += "<circle";
  appendAttribute(svg, "cx", layout.centreX);
  appendAttribute(svg, "cy", layout.centreY);
  // The white stroke reaches 16 + 2 = 18 units, just where the dark ring begins (19 - 1). If these
  // radii grow, kCentreMarkRadius must follow, since drawSquareNames uses it to keep names clear
  // of the mark.
  svg += " r=\"16\" fill=\"" + std::string(kCentreColour) +
         "\" stroke=\"#ffffff\" stroke-width=\"4\"/>\n<circle";
  appendAttribute(svg, "cx", layout.centreX);
  appendAttribute(svg, "cy", layout.centreY);
  svg += " r=\"19\" fill=\"none\" stroke=\"#1a1a1a\" stroke-width=\"2\"/>\n";
}

void drawFieldNames(std::string& svg, const MapCanvas& canvas) {
  Rect area = inset(canvas.frame(), 60);
  svg +=
      "<g font-size=\"90\" font-weight=\"bold\" text-anchor=\"middle\" fill=\"#5f6b76\" "
      "fill-opacity=\"0.4\">\n";
  // The loops run over the centres of the fields, which are 20 degrees wide and 10 high. Fields
  // wholly outside the canvas's range are skipped before anything is projected.
  for (long lon = -170; lon < 180; lon += 20) {
    if (lon + 10 < canvas.longitudeFrom() || lon - 10 > canvas.longitudeTo()) continue;
    for (long lat = -85; lat < 90; lat += 10) {
      if (lat + 5 < canvas.latitudeFrom() || lat - 5 > canvas.latitudeTo()) continue;
      Point p = canvas.toPage(GeoPoint{static_cast<double>(lat), static_cast<double>(lon)});
      if (!area.contains(p)) continue;
      // The centre 10 E, 55 N gives 190 / 20 = 9 and 145 / 10 = 14, hence "JO". The loop limits
      // keep both indices within 0 to 17, A to R.
      std::string name{static_cast<char>('A' + (lon + 180) / 20), static_cast<char>('A' + (lat + 90) / 10)};
      svg += "<text";
      appendAttribute(svg, "x", p.x);
      // In SVG, y is the baseline of the text; the shift down brings the middle of the capitals
      // near the field's centre.
      appendAttribute(svg, "y", p.y + 32);
      svg += ">" + name + "</text>\n";
    }
  }
  svg += "</g>\n";
}

void drawSquareNames(std::string& svg, const MapCanvas& canvas, const std::vector<WorkedSquare>& squares) {
  // The names fit into the squares: a quarter of a square's height, at most 2.2 mm.
  double size = std::fmin(22, canvas.layout().unitsPerKm * kKmPerDegree / 4);
  Rect area = inset(canvas.frame(), 20);
  for (const WorkedSquare& square : squares) {
    std::optional<GeoPoint> corner = bigSquareCorner(square.name);
    if (!corner || square.contacts <= 0) continue;
    Point p = canvas.toPage(GeoPoint{corner->latitude + 0.5, corner->longitude + 1});
    if (!area.contains(p)) continue;
    // A name the own station's mark would cover stands just below the mark.
    const MapLayout& layout = canvas.layout();
    // Four characters at size 22 give 30.8, so a name moves when its centre is less than 50.8
    // units beside and less than 31 above or below the mark's centre.
    double halfWidth = size * kNameWidthPerSize * static_cast<double>(square.name.size()) / 2;
    if (layout.hasCentre && std::fabs(p.x - layout.centreX) < halfWidth + kCentreMarkRadius &&
        std::fabs(p.y - layout.centreY) < size / 2 + kCentreMarkRadius) {
      // Only y changes. At size 22 the name's middle comes to 35 units below the mark's centre,
      // which leaves 4 units between the mark and the text's height.
      p.y = layout.centreY + kCentreMarkRadius + 4 + size / 2;
    }
    appendLabel(svg, Point{p.x, p.y + size * 0.35}, "middle", size, "#0f3d22", square.name);
  }
}

void drawLongestLabel(std::string& svg, const MapCanvas& canvas, Point dot, const std::string& text) {
  const Rect& frame = canvas.frame();
  bool rightOfDot = dot.x >= canvas.layout().centreX;
  // Outwards from the centre, unless the frame leaves no room there.
  if (rightOfDot && dot.x > frame.right - 420) rightOfDot = false;
  // This test comes last and wins: if there is no room on either side, the label stands to the
  // right of the dot.
  if (!rightOfDot && dot.x < frame.left + 420) rightOfDot = true;
  // The 16 units clear the dot's radius of 7. The clamp keeps the baseline within the frame, with
  // more room at the top because the letters rise above it; the frame must be at least 40 units
  // high for its limits to be in order.
  Point p{dot.x + (rightOfDot ? 16 : -16), std::clamp(dot.y + 9, frame.top + 30, frame.bottom - 10)};
  appendLabel(svg, p, rightOfDot ? "start" : "end", 26, "#1a1a1a", text);
}

}  // namespace exporter
