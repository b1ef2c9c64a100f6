// Rendering a map for the tests with real outside tools: xmllint says whether
// the SVG is well-formed XML, rsvg-convert turns it into a PNG that libpng
// reads back as pixels; where a place is on the page, by the textbook
// projection, not the map's own.
#pragma once

#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "exporter/map/contest_map.h"
#include "tests/support/scratch_dir.h"

namespace test_support {

constexpr double kScale = 0.5;  // pixels per user unit

struct LatLon {
  double lat, lon;
};

// The centre of the own subsquare of the tests' contests, JO62QM, by hand.
constexpr LatLon kJO62QM{52 + 12.5 / 24, 12 + 16.5 / 12};

// The azimuthal equidistant projection as the textbooks give it, on the
// contest's sphere, placed on the page by the map's layout.
struct PageOf {
  const exporter::MapLayout& layout;
  double x = 0, y = 0;
  PageOf(const exporter::MapLayout& l, LatLon p, double scale = kScale) : layout(l) {
    auto rad = [](double d) { return d * std::numbers::pi / 180; };
    double phi0 = rad(l.centreLatitude), phi = rad(p.lat), dl = rad(p.lon - l.centreLongitude);
    double c = std::acos(std::sin(phi0) * std::sin(phi) + std::cos(phi0) * std::cos(phi) * std::cos(dl));
    double k = c < 1e-12 ? 1 : c / std::sin(c);
    double east = 6368 * k * std::cos(phi) * std::sin(dl);
    double north =
        6368 * k * (std::cos(phi0) * std::sin(phi) - std::sin(phi0) * std::cos(phi) * std::cos(dl));
    x = (l.centreX + east * l.unitsPerKm) * scale;
    y = (l.centreY - north * l.unitsPerKm) * scale;
  }
};

// xmllint's verdict, and its messages in `messages`.
inline bool wellFormedXml(const std::string& svg, std::string* messages = nullptr) {
  test_support::ScratchDir folder("map");
  test_support::writeFile(folder / "map.svg", svg);
  std::string command = "xmllint --noout " + folder.file("map.svg") + " 2>" + folder.file("xmllint.txt");
  bool ok = std::system(command.c_str()) == 0;
  if (messages) {
    *messages = test_support::readFile(folder / "xmllint.txt");
  }
  return ok;
}

struct Rgb {
  int r = 0, g = 0, b = 0;
};

inline Rgb rgbOf(const std::string& hex) {
  unsigned value = static_cast<unsigned>(std::stoul(hex.substr(1), nullptr, 16));
  return {static_cast<int>(value >> 16), static_cast<int>((value >> 8) & 0xff),
          static_cast<int>(value & 0xff)};
}

inline bool near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

class Image {
 public:
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  Rgb at(int x, int y) const {
    std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

// The SVG (a page of 2770 by 1900 units) rendered at `scale` pixels per unit;
// empty when rsvg-convert fails. keepAs keeps the PNG under that name.
inline Image renderPng(const std::string& svg, double scale, const std::string& keepAs = "") {
  test_support::ScratchDir folder("map");
  test_support::writeFile(folder / "map.svg", svg);
  std::string png = keepAs.empty() ? folder.file("map.png") : keepAs;
  std::string command = "rsvg-convert -w " + std::to_string(std::lround(2770 * scale)) + " -h " +
                        std::to_string(std::lround(1900 * scale)) + " -b white -o " + png + " " +
                        folder.file("map.svg");
  Image image;
  if (std::system(command.c_str()) != 0) return image;
  png_image reader{};
  reader.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&reader, png.c_str())) return image;
  reader.format = PNG_FORMAT_RGBA;
  image.rgba.resize(PNG_IMAGE_SIZE(reader));
  if (!png_image_finish_read(&reader, nullptr, image.rgba.data(), 0, nullptr)) {
    image.rgba.clear();
    return image;
  }
  image.width = static_cast<int>(reader.width);
  image.height = static_cast<int>(reader.height);
  return image;
}

inline Rgb pixel(const Image& image, const PageOf& p) {
  return image.at(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
}

// The map's dots of contacts in the SVG text.
inline std::size_t dotsIn(const std::string& svg) {
  std::regex dot("<circle cx=\"[0-9-]+\" cy=\"[0-9-]+\" r=\"7\"/>");
  return static_cast<std::size_t>(std::distance(std::sregex_iterator(svg.begin(), svg.end(), dot), {}));
}

}  // namespace test_support
