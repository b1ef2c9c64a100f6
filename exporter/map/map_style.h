// The page and the colours of the contest map, shared by its layers and the
// legend of the title block. Lengths are user units of 0.1 mm.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace exporter {

// A4 landscape less the printer's margins: one page in any browser.
constexpr double kPageWidth = 2770;
constexpr double kPageHeight = 1900;
constexpr double kFrameLeft = 5, kFrameTop = 5, kFrameSize = 1890;
constexpr double kTitleLeft = 1950;

constexpr std::string_view kSeaColour = "#d6e6f2";
constexpr std::string_view kLandColour = "#f3ecd9";
constexpr std::string_view kCoastColour = "#6b7f8e";
constexpr std::string_view kBorderColour = "#a08f7a";
constexpr std::string_view kGridColour = "#7d8a96";
constexpr std::string_view kCentreColour = "#c40000";
constexpr std::string_view kSquareColour = "#1b7837";

// Distance classes of the contacts: lighter near, darker far, so that the
// order of the colours is also the order of their greys in print.
struct DistanceClass {
  std::int64_t fromKm;
  std::string_view colour;
};
constexpr std::array<DistanceClass, 8> kDistanceClasses{{{0, "#fca50a"},
                                                         {100, "#f37819"},
                                                         {200, "#dd513a"},
                                                         {300, "#bc3754"},
                                                         {500, "#932667"},
                                                         {700, "#6a176e"},
                                                         {1000, "#420a68"},
                                                         {1500, "#160b39"}}};

inline std::size_t distanceClassOf(std::int64_t km) {
  std::size_t c = 0;
  while (c + 1 < kDistanceClasses.size() && km >= kDistanceClasses[c + 1].fromKm) ++c;
  return c;
}

// Shades of a worked big square by its number of contacts.
struct SquareShade {
  std::int64_t fromContacts;
  std::string_view opacity;
};
constexpr std::array<SquareShade, 5> kSquareShades{
    {{1, "0.16"}, {2, "0.28"}, {4, "0.40"}, {8, "0.52"}, {16, "0.64"}}};

inline std::size_t squareShadeOf(std::int64_t contacts) {
  std::size_t s = 0;
  while (s + 1 < kSquareShades.size() && contacts >= kSquareShades[s + 1].fromContacts) ++s;
  return s;
}

}  // namespace exporter
