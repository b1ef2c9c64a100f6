#include "exporter/map/svg_writer.h"

#include <charconv>
#include <cmath>

#include "units/text/cp437.h"
#include "units/text/messages.h"

namespace exporter {
namespace {

long rounded(double value) { return std::lround(value); }

void appendEscaped(std::string& out, char c) {
  switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    default:
      out += c;
  }
}

}  // namespace

void appendNumber(std::string& out, std::int64_t value) {
  // The longest 64-bit value takes 19 digits and a sign, so 24 places suffice and the conversion
  // cannot run out of room.
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

std::string numberText(std::int64_t value) {
  std::string text;
  appendNumber(text, value);
  return text;
}

void appendNumber(std::string& out, double value) {
  appendNumber(out, static_cast<std::int64_t>(rounded(value)));
}

std::string trimBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string xmlText(std::string_view cp437) {
  std::string out;
  for (unsigned char code : cp437) {
    // The test comes before escaping, so tabs and line ends vanish as well and are not turned into
    // blanks.
    if (code < 32 || code == 127) continue;
    if (code < 128) {
      appendEscaped(out, static_cast<char>(code));
    } else {
      units::appendUtf8(out, units::cp437ToUnicode(code));
    }
  }
  return out;
}

std::string xmlEscape(std::string_view utf8) {
  std::string out;
  // Going byte by byte is right for UTF-8: the bytes of a multi-byte character are all above 127
  // and never match one of the specials.
  for (char c : utf8) appendEscaped(out, c);
  return out;
}

std::string xmlMessage(const char* german, std::initializer_list<std::string_view> args) {
  return units::placeArguments(xmlEscape(units::tr(german)), args.begin(), args.size());
}

// Ends the earlier run with its held-back point before a new one starts. Moving to (10, 10) and
// drawing to (13, 10) gives M10 10l3 0.
void PathBuilder::moveTo(Point p) {
  flushPending();
  long x = rounded(p.x), y = rounded(p.y);
  data_ += 'M';
  appendNumber(data_, static_cast<std::int64_t>(x));
  data_ += ' ';
  appendNumber(data_, static_cast<std::int64_t>(y));
  data_ += 'l';
  lastX_ = x;
  lastY_ = y;
  inRun_ = true;
}

void PathBuilder::lineTo(Point p) {
  if (!inRun_) {
    moveTo(p);
    return;
  }
  // The distance is taken from the last written point, not from the last one given, so many tiny
  // steps add up until one is written. A newer held-back point replaces the older.
  if (std::hypot(p.x - static_cast<double>(lastX_), p.y - static_cast<double>(lastY_)) < minStep_) {
    pending_ = p;
    hasPending_ = true;
    return;
  }
  hasPending_ = false;
  long x = rounded(p.x), y = rounded(p.y);
  if (x == lastX_ && y == lastY_) return;
  if (data_.back() != 'l') data_ += ' ';
  // The step is the difference of two rounded positions, so rounding errors do not add up along
  // the run.
  appendNumber(data_, static_cast<std::int64_t>(x - lastX_));
  data_ += ' ';
  appendNumber(data_, static_cast<std::int64_t>(y - lastY_));
  lastX_ = x;
  lastY_ = y;
}

void PathBuilder::flushPending() {
  if (!hasPending_) return;
  double saved = minStep_;
  // With a least step of 0 lineTo cannot hold the point back again; it writes it and clears
  // hasPending_.
  minStep_ = 0;
  lineTo(pending_);
  minStep_ = saved;
}

void PathBuilder::close() {
  flushPending();
  if (inRun_) data_ += 'z';
  // A lineTo after this starts a new run with its own absolute point.
  inRun_ = false;
}

const std::string& PathBuilder::data() {
  flushPending();
  return data_;
}

std::vector<Point> clipRing(const std::vector<Point>& ring, const Rect& rect) {
  struct Edge {
    bool (*inside)(Point, const Rect&);
    Point (*cut)(Point, Point, const Rect&);
  };
  static const Edge kEdges[] = {
      {[](Point p, const Rect& r) { return p.x >= r.left; },
       [](Point a, Point b, const Rect& r) {
         return Point{r.left, a.y + (r.left - a.x) / (b.x - a.x) * (b.y - a.y)};
       }},
      {[](Point p, const Rect& r) { return p.x <= r.right; },
       [](Point a, Point b, const Rect& r) {
         return Point{r.right, a.y + (r.right - a.x) / (b.x - a.x) * (b.y - a.y)};
       }},
      {[](Point p, const Rect& r) { return p.y >= r.top; },
       [](Point a, Point b, const Rect& r) {
         return Point{a.x + (r.top - a.y) / (b.y - a.y) * (b.x - a.x), r.top};
       }},
      {[](Point p, const Rect& r) { return p.y <= r.bottom; },
       [](Point a, Point b, const Rect& r) {
         return Point{a.x + (r.bottom - a.y) / (b.y - a.y) * (b.x - a.x), r.bottom};
       }},
  };
  std::vector<Point> out = ring;
  for (const Edge& edge : kEdges) {
    if (out.empty()) break;
    std::vector<Point> input;
    input.swap(out);
    // Starting with the last point also tests the segment that closes the ring.
    Point prev = input.back();
    for (Point cur : input) {
      bool curIn = edge.inside(cur, rect), prevIn = edge.inside(prev, rect);
      // A cut is made only between points on different sides of the edge, so their coordinates
      // differ and the division is never by zero. With the left edge at 0, the segment from (-10,
      // 0) to (10, 20) is cut at (0, 10).
      if (curIn != prevIn) out.push_back(edge.cut(prev, cur, rect));
      if (curIn) out.push_back(cur);
      prev = cur;
    }
  }
  return out;
}

bool clipSegment(Point& a, Point& b, const Rect& rect) {
  // The visible part runs from t0 to t1 as fractions of the segment. For x from -50 to 150 and
  // edges at 0 and 100, the left edge raises t0 to 0.25 and the right one lowers t1 to 0.75.
  double t0 = 0, t1 = 1;
  double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - rect.left, rect.right - a.x, a.y - rect.top, rect.bottom - a.y};
  for (int i = 0; i < 4; ++i) {
    // The segment is parallel to this edge: it lies wholly outside or the edge does not limit it.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
  }
  // Kept apart until b is computed, because b is still measured from the old a.
  Point start{a.x + t0 * dx, a.y + t0 * dy};
  b = Point{a.x + t1 * dx, a.y + t1 * dy};
  a = start;
  return true;
}

void ClippedLine::to(Point p) {
  if (!started_) {
    started_ = true;
    last_ = p;
    penDown_ = false;
    return;
  }
  Point a = last_, b = p;
  // The uncut point is kept, so the next segment starts from the true line and not from the frame.
  last_ = p;
  if (!clipSegment(a, b, rect_)) {
    penDown_ = false;
    return;
  }
  if (!penDown_) path_.moveTo(a);
  path_.lineTo(b);
  // When the end was cut, the line has left the frame and its next visible part needs a new
  // moveTo.
  penDown_ = b.x == p.x && b.y == p.y;
}

void ClippedLine::skipTo(Point p) {
  last_ = p;
  started_ = true;
  penDown_ = false;
}

}  // namespace exporter
