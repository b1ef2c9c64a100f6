/*
 * Checks the helpers that turn map geometry and text into SVG, with coordinates small enough to
 * work out by hand. Segments and rings are cut to one shared box of 100 by 50, points become
 * relative path data, and texts become escaped UTF-8. The map data tests then parse a few lines in
 * the data file's format and count the shapes of the built-in data.
 */
#include "exporter/map/svg_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exporter/map/map_data.h"

namespace exporter {
namespace {

const Rect kBox{0, 0, 100, 50};

TEST(SvgWriterTest, SegmentsAreCutAtTheRectangle) {
  struct Case {
    Point a, b;
    bool visible;
    Point clippedA, clippedB;
  };
  // The segment past the corner crosses both edges' lines but never the box: from (90,-20) it
  // reaches y = 0 only at x = 110.
  const Case cases[] = {
      {{10, 10}, {20, 20}, true, {10, 10}, {20, 20}},     // inside
      {{-50, 25}, {150, 25}, true, {0, 25}, {100, 25}},   // through
      {{50, 25}, {50, 100}, true, {50, 25}, {50, 50}},    // out at the bottom
      {{-10, -10}, {-5, 60}, false, {}, {}},              // beside
      {{90, -20}, {120, 10}, false, {}, {}},              // past the corner
      {{200, 100}, {50, 25}, true, {100, 50}, {50, 25}},  // in through the corner
  };
  for (const Case& c : cases) {
    // clipSegment moves the end points in place, so it gets copies and the case keeps its
    // originals.
    Point a = c.a, b = c.b;
    ASSERT_EQ(clipSegment(a, b, kBox), c.visible) << c.a.x << "," << c.a.y;
    if (!c.visible) continue;
    EXPECT_NEAR(a.x, c.clippedA.x, 1e-9);
    EXPECT_NEAR(a.y, c.clippedA.y, 1e-9);
    EXPECT_NEAR(b.x, c.clippedB.x, 1e-9);
    EXPECT_NEAR(b.y, c.clippedB.y, 1e-9);
  }
}

// Shoelace formula: the index wraps to join the last point to the first, and dropping the sign
// makes both winding directions count alike.
double area(const std::vector<Point>& ring) {
  double sum = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const Point& p = ring[i];
    const Point& q = ring[(i + 1) % ring.size()];
    sum += p.x * q.y - q.x * p.y;
  }
  return sum > 0 ? sum / 2 : -sum / 2;
}

TEST(SvgWriterTest, RingsAreCutToTheirPartInside) {
  // A square half over the right edge, one that covers the whole box, one outside.
  EXPECT_DOUBLE_EQ(area(clipRing({{80, 10}, {120, 10}, {120, 40}, {80, 40}}, kBox)), 20 * 30);
  // No corner of this ring lies inside the box, so the result has to be built from the box's own
  // corners.
  EXPECT_DOUBLE_EQ(area(clipRing({{-10, -10}, {110, -10}, {110, 60}, {-10, 60}}, kBox)), 100 * 50);
  EXPECT_TRUE(clipRing({{200, 10}, {220, 10}, {220, 40}}, kBox).empty());
  for (Point p : clipRing({{50, 25}, {500, -300}, {500, 300}}, kBox)) EXPECT_TRUE(kBox.contains(p));
}

TEST(SvgWriterTest, PathsAreRelativeInWholeUnitsAndDropTinySteps) {
  PathBuilder path(3);
  path.moveTo({10.4, 20.6});
  path.lineTo({11, 21});  // held back: closer than 3
  path.lineTo({20, 21});
  path.lineTo({20.2, 21});  // the run's end is kept
  path.moveTo({0, 0});
  path.lineTo({-5, 7});
  path.close();
  // Steps count from the last point written: 11 was dropped, so the step is 20 - 10 = 10, and 20.2
  // rounds to 20 and adds nothing.
  EXPECT_EQ(path.data(), "M10 21l10 0M0 0l-5 7z");
}

TEST(SvgWriterTest, TextsBecomeUtf8XmlWithoutControlCodes) {
  EXPECT_EQ(xmlText("\x99sterreich, D\x84nemark"), "\xC3\x96sterreich, D\xC3\xA4nemark");
  EXPECT_EQ(xmlText("A&B <C> \"D\""), "A&amp;B &lt;C&gt; &quot;D&quot;");
  // The explicit length of 8 carries the text past its embedded zero byte; the literal is split
  // because \x1b would otherwise swallow the digit 1.
  EXPECT_EQ(xmlText(std::string("DL\x01\x1b"
                                "1\0AB",
                                8)),
            "DL1AB");
  // xmlEscape takes text that is already UTF-8, while xmlText converts from code page 437 first.
  EXPECT_EQ(xmlEscape("Gro\xC3\x9f & klein"), "Gro\xC3\x9f &amp; klein");
}

TEST(MapDataTest, ParsesRingsAndLinesOfTheDataFile) {
  // Numbers are hundredths of a degree, longitude first: a start, then steps from the previous
  // point. The first ring's third point is 1000 + 100 = 11 degrees east, 5000 + 100 = 51 north.
  // The x ends its line but keeps the points before it, and the X line gives no shape.
  MapData data = parseMapData(
      "# Region: longitude -35 to 70, latitude 14 to 82 degrees.\n"
      "L 1000 5000 100 0 0 100 -100 0\n"
      "B 1000 5000 50 50 x\n"
      "L 7000 2000 0 300 -50 0\n"
      "X 1 2 3 4\n");
  // The bounds are read from the # line, so its wording is part of the format.
  EXPECT_DOUBLE_EQ(data.west, -35);
  EXPECT_DOUBLE_EQ(data.north, 82);
  ASSERT_EQ(data.shapes.size(), 3u);
  EXPECT_TRUE(data.shapes[0].land);
  ASSERT_EQ(data.shapes[0].points.size(), 4u);
  EXPECT_DOUBLE_EQ(data.shapes[0].points[2].latitude, 51);
  EXPECT_DOUBLE_EQ(data.shapes[0].points[2].longitude, 11);
  EXPECT_FALSE(data.shapes[1].land);
  EXPECT_EQ(data.shapes[1].points.size(), 2u);
  // The side along the region's cut at 70 degrees east is split into steps of a degree.
  const std::vector<GeoPoint>& cut = data.shapes[2].points;
  // The closing side from 69.5 back to 70 degrees also spans three degrees of latitude and is
  // split; the half-degree side is not.
  EXPECT_EQ(cut.size(), 3u + 2u + 2u);  // two points in each side of three degrees
  EXPECT_TRUE(data.alongCut(cut[0], cut[1]));
  EXPECT_FALSE(data.alongCut(data.shapes[0].points[0], data.shapes[0].points[1]));
}

TEST(MapDataTest, TheBuiltInDataCoversTheRegion) {
  const MapData& data = mapData();
  EXPECT_DOUBLE_EQ(data.west, -35);
  EXPECT_DOUBLE_EQ(data.east, 70);
  int land = 0, borders = 0;
  // The conditional yields the counter itself, so the increment lands on land or borders.
  for (const MapShape& shape : data.shapes) (shape.land ? land : borders)++;
  EXPECT_GT(land, 50);
  EXPECT_GT(borders, 50);
}

}  // namespace
}  // namespace exporter
