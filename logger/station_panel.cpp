#include "logger/station_panel.h"

#include <algorithm>

#include "logger/messages.h"
#include "logger/position.h"
#include "logger/station_bands.h"
#include "units/text/cp437.h"

namespace logger {
namespace {

constexpr int kStationRows = kOffersBottom - kOffersTop + 1;
constexpr std::size_t kBandWidth = 5;
constexpr std::uint8_t kQsyAttribute = 0x0A;  // light green: a chance
constexpr char kWorkedGlyph = '\xFB';         // the check mark
constexpr char kOwnGlyph = '\xAF';            // », as the exact call offered

std::string leftIn(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string rightIn(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string bandHead(const std::string& label, bool own) {
  return (own ? std::string(1, kOwnGlyph) : std::string(" ")) + leftIn(label, kBandWidth);
}

// "»144  √ JO62QM" or " 432  -         QSY fragen".
void drawMarkRow(units::Console& con, int row, const BandMark& mark) {
  const std::uint8_t glyphAttribute = !mark.worked ? kAreaLabel : mark.own ? kAreaWorked : kAreaValue;
  drawAreaRow(con, row,
              {{bandHead(mark.label, mark.own), mark.own ? kAreaValue : kAreaLabel},
               {" ", kAreaLabel},
               {std::string(1, mark.worked ? kWorkedGlyph : '-'), glyphAttribute},
               {" " + leftIn(mark.locator, 6), kAreaValue},
               {mark.qsyChance ? "  " + screenText(kAskQsy) : "", kQsyAttribute}});
}

// The figures of a band: contacts and points of the contest, then of the
// last 60 minutes as "QSOs/points".
std::string figuresText(const BandGlance& g) {
  return rightIn(std::to_string(g.contest.contacts), 5) + rightIn(std::to_string(g.contest.points), 8) +
         rightIn(std::to_string(g.hour.contacts) + "/" + std::to_string(g.hour.points), 10);
}

void drawGlanceRows(units::Console& con, const LoggerState& st) {
  const std::vector<BandGlance> glance = stationGlance(st);
  // The heading gives way to a fifth band; more than that are in the sum only.
  const bool heading = glance.size() + 2 <= kStationRows;
  const std::size_t shown =
      std::min(glance.size(), static_cast<std::size_t>(kStationRows - 1 - (heading ? 1 : 0)));
  int row = kOffersTop;
  // The heading's words stand over their columns, in every language.
  if (heading) drawAreaRow(con, row++, {{screenText(kStationHeading), kAreaLabel}});
  BandGlance all{screenText(kStationTotal), false, {}, {}};
  for (std::size_t i = 0; i < glance.size(); ++i) {
    const BandGlance& g = glance[i];
    all.hour.contacts += g.hour.contacts;
    all.hour.points += g.hour.points;
    all.contest.contacts += g.contest.contacts;
    all.contest.points += g.contest.points;
    if (i < shown)
      drawAreaRow(
          con, row++,
          {{bandHead(g.label, g.own), g.own ? kAreaValue : kAreaLabel}, {figuresText(g), kAreaValue}});
  }
  drawAreaRow(con, row++, {{bandHead(all.label, false), kAreaLabel}, {figuresText(all), kAreaValue}});
  while (row <= kOffersBottom) drawAreaRow(con, row++, {});
}

}  // namespace

bool drawStationRows(units::Console& con, LoggerState& st) {
  if (!stationShown(st)) return false;
  takeInOwnLog(st);
  const std::vector<BandMark> marks = bandMarks(st);
  if (marks.empty()) {
    drawGlanceRows(con, st);
    return true;
  }
  int row = kOffersTop;
  for (std::size_t i = 0; i < marks.size() && row <= kOffersBottom; ++i) drawMarkRow(con, row++, marks[i]);
  while (row <= kOffersBottom) drawAreaRow(con, row++, {});
  return true;
}

}  // namespace logger
