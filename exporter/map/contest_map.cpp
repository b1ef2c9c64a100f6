#include "exporter/map/contest_map.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <utility>

#include "exporter/map/map_layers.h"
#include "exporter/map/map_style.h"
#include "exporter/map/messages.h"
#include "exporter/map/title_block.h"
#include "units/text/cp437.h"
#include "units/text/messages.h"

namespace exporter {
namespace {

// A contest without distant contacts still shows its surroundings; beyond
// the largest radius the region's data ends.
constexpr double kMinRadiusKm = 500;
constexpr double kMaxRadiusKm = 3000;
// Where the own position is unknown, the map centres on the middle of Europe.
constexpr GeoPoint kDefaultCentre{50.0, 10.0};

struct ResolvedContact {
  const MapContact* contact;
  GeoPoint position;
};

// Findings are written in UTF-8 here and handed on in CP437, as every text of the programs.
class Findings {
 public:
  explicit Findings(ContestMap& map) : map_(map) {}
  void add(const std::string& utf8, std::int64_t serial = 0) {
    map_.findings.push_back(units::utf8ToCp437(utf8));
    map_.findingSerials.push_back(serial);
  }
  void aboutContact(const MapContact& contact, const std::string& utf8) {
    add(units::msg(kMapContact, numberText(contact.serial), units::cp437ToUtf8(trimBlanks(contact.call))) +
            ": " + utf8,
        contact.serial);
  }

 private:
  ContestMap& map_;
};

// The contacts that have a place on the map: no duplicates, every (call,
// locator) once, only locators of a locator's shape.
std::vector<ResolvedContact> resolveContacts(const MapInput& input, Findings& findings) {
  std::vector<ResolvedContact> resolved;
  std::set<std::pair<std::string, std::string>> seen;
  bool anyOriginal = false;
  for (const MapContact& contact : input.contacts) {
    if (contact.duplicate) continue;
    anyOriginal = true;
    std::string locator = trimBlanks(contact.locator);
    std::optional<GeoPoint> position = locatorCentre(locator);
    if (locator.empty()) {
      findings.aboutContact(contact, units::tr(kContactNoLocator));
    } else if (!position) {
      findings.aboutContact(contact, units::msg(kContactNotALocator, units::cp437ToUtf8(locator)));
    } else if (seen.emplace(trimBlanks(contact.call), locator).second) {
      resolved.push_back({&contact, *position});
    }
  }
  if (!input.contacts.empty() && !anyOriginal) {
    findings.add(units::tr(kOnlyDuplicates));
  }
  return resolved;
}

// The middle of the partners' positions, on the sphere.
GeoPoint meanPosition(const std::vector<ResolvedContact>& contacts) {
  double x = 0, y = 0, z = 0;
  for (const ResolvedContact& c : contacts) {
    double lat = c.position.latitude * std::numbers::pi / 180,
           lon = c.position.longitude * std::numbers::pi / 180;
    x += std::cos(lat) * std::cos(lon);
    y += std::cos(lat) * std::sin(lon);
    z += std::sin(lat);
  }
  if (contacts.empty() || std::hypot(x, y, z) < 1e-9) return kDefaultCentre;
  return {std::atan2(z, std::hypot(x, y)) * 180 / std::numbers::pi,
          std::atan2(y, x) * 180 / std::numbers::pi};
}

MapLayout layoutFor(GeoPoint centre, bool hasCentre, const std::vector<ResolvedContact>& contacts) {
  AzimuthalProjection projection(centre);
  double farthest = 0;
  for (const ResolvedContact& c : contacts) {
    PlanePoint p = projection.project(c.position);
    farthest = std::fmax(farthest, std::fmax(std::fabs(p.x), std::fabs(p.y)));
  }
  // A margin of a tenth and 30 km, in whole 50 km.
  double radius = std::ceil((farthest * 1.1 + 30) / 50) * 50;
  return mapLayout(centre, hasCentre, std::clamp(radius, kMinRadiusKm, kMaxRadiusKm));
}

std::vector<PlacedContact> placeContacts(const MapCanvas& canvas,
                                         const std::vector<ResolvedContact>& contacts, Findings& findings) {
  std::vector<PlacedContact> placed;
  placed.reserve(contacts.size());
  for (const ResolvedContact& c : contacts) {
    PlacedContact p{canvas.toPage(c.position), c.contact->km, true};
    p.inside = canvas.frame().contains(p.page);
    if (!p.inside) findings.aboutContact(*c.contact, units::tr(kContactBeyondFrame));
    placed.push_back(p);
  }
  // Far contacts are drawn last, on top of the near ones.
  std::stable_sort(placed.begin(), placed.end(),
                   [](const PlacedContact& a, const PlacedContact& b) { return a.km < b.km; });
  return placed;
}

void writeHeader(std::string& svg, const MapInput& input, const MapLayout& layout) {
  svg +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"277mm\" height=\"190mm\" viewBox=\"0 0 ";
  appendNumber(svg, kPageWidth);
  svg += ' ';
  appendNumber(svg, kPageHeight);
  svg += "\" font-family=\"sans-serif\">\n<title>";
  svg += xmlMessage(kMapTitle, {xmlText(trimBlanks(input.ownCall)), xmlText(trimBlanks(input.ownLocator))});
  svg += "</title>\n<defs><clipPath id=\"frame\"><rect";
  std::string frame = " x=\"" + numberText(std::lround(layout.frameLeft)) + "\" y=\"" +
                      numberText(std::lround(layout.frameTop)) + "\" width=\"" +
                      numberText(std::lround(kFrameSize)) + "\" height=\"" +
                      numberText(std::lround(kFrameSize)) + "\"";
  svg += frame + "/></clipPath></defs>\n";
  svg += "<rect width=\"" + numberText(std::lround(kPageWidth)) + "\" height=\"" +
         numberText(std::lround(kPageHeight)) +
         "\" fill=\"#ffffff\"/>\n<g clip-path=\"url(#frame)\">\n<rect" + frame + " fill=\"" +
         std::string(kSeaColour) + "\"/>\n";
}

void writeFrameAndEnd(std::string& svg, const MapLayout& layout) {
  svg += "</g>\n<rect x=\"" + numberText(std::lround(layout.frameLeft)) + "\" y=\"" +
         numberText(std::lround(layout.frameTop)) + "\" width=\"" + numberText(std::lround(kFrameSize)) +
         "\" height=\"" + numberText(std::lround(kFrameSize)) +
         "\" fill=\"none\" stroke=\"#1a1a1a\" stroke-width=\"5\"/>\n";
}

std::optional<Point> longestDot(const MapCanvas& canvas, const MapInput& input, bool hasCentre) {
  std::optional<GeoPoint> position = locatorCentre(trimBlanks(input.longest.locator));
  if (!hasCentre || !position || input.longest.km <= 0) return std::nullopt;
  Point p = canvas.toPage(*position);
  if (!canvas.frame().contains(p)) return std::nullopt;
  return p;
}

}  // namespace

MapLayout mapLayout(GeoPoint centre, bool hasCentre, double radiusKm) {
  MapLayout layout;
  layout.radiusKm = radiusKm;
  layout.frameLeft = kFrameLeft;
  layout.frameTop = kFrameTop;
  layout.frameRight = kFrameLeft + kFrameSize;
  layout.frameBottom = kFrameTop + kFrameSize;
  layout.centreX = kFrameLeft + kFrameSize / 2;
  layout.centreY = kFrameTop + kFrameSize / 2;
  layout.unitsPerKm = kFrameSize / 2 / radiusKm;
  layout.hasCentre = hasCentre;
  layout.centreLatitude = centre.latitude;
  layout.centreLongitude = centre.longitude;
  return layout;
}

ContestMap renderContestMap(const MapInput& input) {
  ContestMap result;
  Findings findings(result);
  std::string ownLocator = trimBlanks(input.ownLocator);
  std::optional<GeoPoint> own = locatorCentre(ownLocator);
  if (ownLocator.empty()) {
    findings.add(units::tr(kNoOwnLocator));
  } else if (!own) {
    findings.add(units::msg(kOwnNotALocator, units::cp437ToUtf8(ownLocator)));
  }
  std::vector<ResolvedContact> contacts = resolveContacts(input, findings);
  GeoPoint centre = own ? *own : meanPosition(contacts);
  result.layout = layoutFor(centre, own.has_value(), contacts);
  MapCanvas canvas(result.layout, centre);
  std::vector<PlacedContact> placed;
  if (own) placed = placeContacts(canvas, contacts, findings);

  std::string& svg = result.svg;
  svg.reserve(200000 + placed.size() * 80);
  writeHeader(svg, input, result.layout);
  drawLand(svg, canvas, mapData());
  drawWorkedSquares(svg, canvas, input.workedSquares);
  drawGrid(svg, canvas);
  // Rings measure from the own station; without it they would mislead.
  if (own) drawRings(svg, canvas);
  drawFieldNames(svg, canvas);
  drawContacts(svg, canvas, placed);
  if (own) drawRingLabels(svg, canvas);
  if (own) drawCentreMarker(svg, canvas);
  drawSquareNames(svg, canvas, input.workedSquares);
  if (std::optional<Point> dot = longestDot(canvas, input, own.has_value())) {
    drawLongestLabel(svg, canvas, *dot,
                     xmlText(trimBlanks(input.longest.call)) + " " +
                         xmlText(trimBlanks(input.longest.locator)) + " " + numberText(input.longest.km) +
                         " km");
  }
  writeFrameAndEnd(svg, result.layout);
  drawTitleBlock(svg, input);
  svg += "</svg>\n";
  result.contactsDrawn = static_cast<std::int64_t>(placed.size());
  return result;
}

}  // namespace exporter
