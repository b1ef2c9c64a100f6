#include "exporter/map/title_block.h"

#include <string_view>
#include <vector>

#include "exporter/map/map_style.h"
#include "exporter/map/messages.h"
#include "exporter/map/svg_writer.h"

namespace exporter {
namespace {

constexpr double kRight = kPageWidth - 10;
constexpr std::size_t kCountryLineChars = 46;
constexpr std::size_t kMaxCountryLines = 9;
constexpr double kLegendColumn = 410;

class Block {
 public:
  explicit Block(std::string& svg) : svg_(svg) {}

  // One line of text; value is XML text already.
  void text(double y, double size, const std::string& value, std::string_view extra = "") {
    text(kTitleLeft, y, size, value, extra);
  }
  void text(double x, double y, double size, const std::string& value, std::string_view extra = "") {
    svg_ += "<text";
    attribute("x", x);
    attribute("y", y);
    attribute("font-size", size);
    if (!extra.empty()) svg_ += ' ';
    svg_ += extra;
    svg_ += '>';
    svg_ += value;
    svg_ += "</text>\n";
  }
  // A figure: its label (a message) and its value.
  void row(double y, const char* label, const std::string& value) {
    text(y, 30, xmlMessage(label));
    text(kRight, y, 30, value, "text-anchor=\"end\" font-weight=\"bold\"");
  }
  void swatch(double x, double y, std::string_view fill, std::string_view extra = "") {
    svg_ += "<rect";
    attribute("x", x);
    attribute("y", y - 20);
    svg_ += " width=\"44\" height=\"24\" fill=\"";
    svg_ += fill;
    svg_ += "\" stroke=\"#1a1a1a\" stroke-width=\"1.5\" ";
    svg_ += extra;
    svg_ += "/>\n";
  }

  void marker(double x, double y) {
    svg_ += "<circle";
    attribute("cx", x);
    attribute("cy", y);
    svg_ += " r=\"12\" fill=\"";
    svg_ += kCentreColour;
    svg_ += "\" stroke=\"#1a1a1a\" stroke-width=\"2\"/>\n";
  }

 private:
  // The value goes through the double form of appendNumber, so positions and sizes end up in whole
  // units.
  void attribute(std::string_view name, double value) {
    svg_ += ' ';
    svg_ += name;
    svg_ += "=\"";
    appendNumber(svg_, value);
    svg_ += '"';
  }
  std::string& svg_;
};

// The country names joined by commas, in lines of about kCountryLineChars characters.
std::vector<std::string> countryLines(const std::vector<std::string>& countries) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t length = 0;
  for (std::size_t i = 0; i < countries.size(); ++i) {
    // The comma belongs to the name, so a line can end with a comma but never start with one.
    std::string name = countries[i] + (i + 1 < countries.size() ? "," : "");
    // Lengths count CP437 characters, not the longer escaped UTF-8 text. After 40 characters a
    // name of 5 still fits with its blank (46), one of 6 starts a new line. A name that is too
    // long by itself gets a line of its own.
    if (length > 0 && length + 1 + name.size() > kCountryLineChars) {
      lines.push_back(line);
      line.clear();
      length = 0;
    }
    if (length > 0) line += ' ', ++length;
    line += xmlText(name);
    length += name.size();
  }
  if (!line.empty()) lines.push_back(line);
  if (lines.size() > kMaxCountryLines) {
    // Names beyond the ninth line are dropped, and the ellipsis shows that the list goes on.
    lines.resize(kMaxCountryLines);
    lines.back() += " \xE2\x80\xA6";  // the ellipsis
  }
  return lines;
}

std::string distanceLabel(std::size_t c) {
  std::int64_t from = kDistanceClasses[c].fromKm;
  if (c == 0) return xmlMessage(kBelowKm, {numberText(kDistanceClasses[1].fromKm)});
  if (c + 1 == kDistanceClasses.size()) return xmlMessage(kFromKm, {numberText(from)});
  return numberText(from) + "\xE2\x80\x93" + numberText(kDistanceClasses[c + 1].fromKm - 1) + " km";
}

std::string shadeLabel(std::size_t s) {
  std::int64_t from = kSquareShades[s].fromContacts;
  if (s + 1 == kSquareShades.size()) return xmlMessage(kFromContacts, {numberText(from)});
  std::int64_t to = kSquareShades[s + 1].fromContacts - 1;
  return to == from ? numberText(from) : numberText(from) + "\xE2\x80\x93" + numberText(to);
}

double drawFigures(Block& block, const MapInput& input) {
  double y = 300;
  block.row(y, kFigureContacts, numberText(input.contactCount));
  block.row(y += 42, kFigurePoints, numberText(input.points));
  block.row(y += 42, kFigureSquares, numberText(input.bigSquareCount));
  block.row(y += 42, kFigureCountries, numberText(input.countryCount));
  block.text(y += 42, 30, xmlMessage(kLongestContact));
  if (input.longest.km > 0) {
    block.text(kRight, y += 38, 30,
               xmlText(input.longest.call) + " " + xmlText(input.longest.locator) + " " +
                   numberText(input.longest.km) + " km",
               "text-anchor=\"end\" font-weight=\"bold\"");
  }
  if (input.contactsLeftOut > 0) {
    block.text(
        y += 42, 24,
        xmlMessage(kFirstContactsOnly, {numberText(static_cast<std::int64_t>(input.contacts.size()))}));
  }
  return y;
}

double drawCountries(Block& block, const MapInput& input, double y) {
  if (input.countries.empty()) return y;
  block.text(y += 60, 26, xmlMessage(kCountriesWorked), "font-weight=\"bold\"");
  for (const std::string& line : countryLines(input.countries)) block.text(y += 32, 24, line);
  return y;
}

void drawLegend(Block& block, const MapInput& input, double y) {
  // The legend stands at the foot of the block, or below a long list of countries.
  y = std::max(y + 70, 1320.0);
  block.text(y, 26, xmlMessage(kDistanceLegend), "font-weight=\"bold\"");
  std::size_t half = (kDistanceClasses.size() + 1) / 2;
  for (std::size_t c = 0; c < kDistanceClasses.size(); ++c) {
    double x = kTitleLeft + (c < half ? 0 : kLegendColumn);
    double rowY = y + 40 + 36 * static_cast<double>(c % half);
    block.swatch(x, rowY, kDistanceClasses[c].colour);
    block.text(x + 56, rowY, 24, distanceLabel(c));
  }
  y += 40 + 36 * static_cast<double>(half) + 30;
  block.text(y, 26, xmlMessage(kSquareLegend), "font-weight=\"bold\"");
  for (std::size_t s = 0; s < kSquareShades.size(); ++s) {
    double x = kTitleLeft + 160 * static_cast<double>(s);
    block.swatch(x, y + 40, kSquareColour, "fill-opacity=\"" + std::string(kSquareShades[s].opacity) + "\"");
    block.text(x + 56, y + 40, 24, shadeLabel(s));
  }
  y += 100;
  block.marker(kTitleLeft + 22, y - 8);
  block.text(kTitleLeft + 56, y, 24, xmlMessage(kOwnPosition));
  y += 60;
  std::string own = xmlText(trimBlanks(input.ownLocator));
  block.text(y, 22,
             own.empty() ? xmlMessage(kProjectionAroundPartners) : xmlMessage(kProjectionAround, {own}));
  block.text(y + 30, 22, xmlMessage(kProjectionTrue));
  block.text(y + 60, 22, xmlMessage(kProjectionLines));
  block.text(y + 110, 20, xmlMessage(kMapSource));
}

}  // namespace

void drawTitleBlock(std::string& svg, const MapInput& input) {
  Block block(svg);
  svg += "<g fill=\"#1a1a1a\">\n";
  block.text(80, 70, xmlText(trimBlanks(input.ownCall)), "font-weight=\"bold\"");
  double y = 80;
  if (!input.contestName.empty()) block.text(y += 50, 32, xmlText(input.contestName));
  std::string own = xmlText(trimBlanks(input.ownLocator));
  const std::string group = xmlText(trimBlanks(input.scoringGroup));
  block.text(
      y += 45, 30,
      own.empty() ? xmlMessage(kStationLineNoLocator, {group}) : xmlMessage(kStationLine, {own, group}));
  if (!input.date.empty()) block.text(y + 42, 30, xmlText(input.date));
  y = drawFigures(block, input);
  y = drawCountries(block, input, y);
  drawLegend(block, input, y);
  svg += "</g>\n";
}

}  // namespace exporter
