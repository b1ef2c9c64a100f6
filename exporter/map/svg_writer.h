// The pieces of SVG text the map is written with: page points, clipping to
// the frame, compact path data in whole user units, and XML text from CP437.
// Nothing here knows what the map shows.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace exporter {

struct Point {
  double x = 0;
  double y = 0;
};

struct Rect {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool contains(Point p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};

// Appends a number rounded to whole units.
void appendNumber(std::string& out, double value);
void appendNumber(std::string& out, std::int64_t value);
// The number as a text of its own.
std::string numberText(std::int64_t value);

// The text without the blanks around it (fields cut from fixed columns).
std::string trimBlanks(std::string_view text);

// CP437 text as UTF-8 with the XML specials escaped; control codes, which
// XML 1.0 does not allow, are left out.
std::string xmlText(std::string_view cp437);
// UTF-8 source text with the XML specials escaped.
std::string xmlEscape(std::string_view utf8);
// A message in the operator's language as XML text: its own words escaped,
// its arguments (XML text already) placed.
std::string xmlMessage(const char* german, std::initializer_list<std::string_view> args = {});

// Path data in whole units: the first point of a run absolute, the further
// ones relative. A point closer than minStep to the last one written is held
// back, so that a run keeps its end but not every tiny step.
class PathBuilder {
 public:
  explicit PathBuilder(double minStep = 0) : minStep_(minStep) {}
  void moveTo(Point p);
  void lineTo(Point p);
  void close();
  bool empty() const { return data_.empty(); }
  const std::string& data();

 private:
  void flushPending();
  double minStep_;
  std::string data_;
  long lastX_ = 0, lastY_ = 0;
  Point pending_;
  bool hasPending_ = false;
  bool inRun_ = false;
};

// Sutherland-Hodgman: the part of a closed ring inside the rectangle.
std::vector<Point> clipRing(const std::vector<Point>& ring, const Rect& rect);

// Liang-Barsky: shortens the segment to the rectangle; false if none of it lies inside.
bool clipSegment(Point& a, Point& b, const Rect& rect);

// Draws a polyline into a path, cut at the rectangle's edges.
class ClippedLine {
 public:
  ClippedLine(PathBuilder& path, const Rect& rect) : path_(path), rect_(rect) {}
  void to(Point p);      // the next point of the line
  void skipTo(Point p);  // the next point, without the segment to it
  void end() { started_ = false; }

 private:
  PathBuilder& path_;
  Rect rect_;
  Point last_;
  bool started_ = false;
  bool penDown_ = false;
};

}  // namespace exporter
