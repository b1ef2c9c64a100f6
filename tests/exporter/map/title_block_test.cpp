// The map in English: every text of the title block and its legend is the
// English message, with its arguments where the German one has them; the
// findings are English; and the longer English lines stay on the page.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "exporter/map/contest_map.h"
#include "exporter/map/map_style.h"
#include "exporter/map/messages.h"
#include "exporter/map/svg_writer.h"
#include "tests/support/english_messages.h"
#include "tests/support/map_render.h"
#include "units/text/cp437.h"

namespace exporter {
namespace {

// A contest of JO62QM with a contact beyond the map's edge and one without a
// locator (two findings), more contacts in the log than drawn, and countries.
MapInput titledContest() {
  MapInput input;
  input.ownCall = "DK0TV";
  input.ownLocator = "JO62QM";
  input.scoringGroup = "B";
  input.contestName = "Juni-Kontest";
  input.date = "15.06.2024";
  input.contacts = {{1, "OK1KPA", "JO70FD", 274, false},
                    {2, "SP9XYZ", "", 0, false},
                    {3, "A71XX", "LL55AA", 4300, false},
                    {4, "DL5MUX", "JN58TD", 502, false}};
  input.contactsLeftOut = 3;
  input.workedSquares = {{"JO70", 1}, {"JN58", 20}};
  input.contactCount = 7;
  input.points = 5000;
  input.bigSquareCount = 2;
  input.countryCount = 2;
  input.countries = {"Deutschland", "Tschechien"};
  input.longest = input.contacts[2];
  return input;
}

// A text of the SVG as it stands between its tags.
std::string element(const std::string& text) { return ">" + text + "</text>"; }

struct Text {
  const char* german;
  std::vector<std::string> args;  // XML text already, as the block places them
};

TEST(TitleBlockEnglishTest, EveryTextOfTheBlockIsItsEnglishMessage) {
  const MapInput input = titledContest();
  const std::string germanSvg = renderContestMap(input).svg;
  test_support::EnglishMessages english;
  const std::string svg = renderContestMap(input).svg;
  const std::string block = svg.substr(svg.rfind("<g fill=\"#1a1a1a\">"));
  const Text texts[] = {
      {kStationLine, {"JO62QM", "B"}},
      {kFigurePoints, {}},
      {kFigureSquares, {}},
      {kFigureCountries, {}},
      {kLongestContact, {}},
      {kFirstContactsOnly, {std::to_string(input.contacts.size())}},
      {kCountriesWorked, {}},
      {kDistanceLegend, {}},
      {kBelowKm, {std::to_string(kDistanceClasses[1].fromKm)}},
      {kFromKm, {std::to_string(kDistanceClasses.back().fromKm)}},
      {kSquareLegend, {}},
      {kFromContacts, {std::to_string(kSquareShades.back().fromContacts)}},
      {kOwnPosition, {}},
      {kProjectionAround, {"JO62QM"}},
      {kProjectionTrue, {}},
      {kProjectionLines, {}},
      {kMapSource, {}},
  };
  for (const Text& t : texts) {
    const std::vector<std::string_view> args(t.args.begin(), t.args.end());
    const std::string german = units::placeArguments(xmlEscape(t.german), args.data(), args.size());
    const std::string shown = units::placeArguments(xmlEscape(units::tr(t.german)), args.data(), args.size());
    EXPECT_NE(shown, german) << t.german << ": no English text";
    EXPECT_NE(block.find(element(shown)), std::string::npos) << shown;
    EXPECT_EQ(block.find(element(german)), std::string::npos) << german;
    EXPECT_NE(germanSvg.find(element(german)), std::string::npos) << german << ": not in the German map";
  }
  EXPECT_NE(svg.find("<title>" + xmlMessage(kMapTitle, {"DK0TV", "JO62QM"}) + "</title>"), std::string::npos);
  // The data stay as they are: names of the files, numbers, the date as given.
  for (const char* data : {"DK0TV", "Juni-Kontest", "15.06.2024", "Deutschland, Tschechien"})
    EXPECT_NE(block.find(element(data)), std::string::npos) << data;
}

TEST(TitleBlockEnglishTest, TheFindingsAreEnglish) {
  const MapInput input = titledContest();
  const ContestMap german = renderContestMap(input);
  test_support::EnglishMessages english;
  const ContestMap map = renderContestMap(input);
  ASSERT_EQ(map.findings.size(), 2u);
  ASSERT_EQ(map.findings.size(), german.findings.size());
  EXPECT_EQ(map.findingSerials, german.findingSerials);
  for (std::size_t i = 0; i < map.findings.size(); ++i) {
    const std::string text = units::cp437ToUtf8(map.findings[i]);
    EXPECT_NE(text, units::cp437ToUtf8(german.findings[i]));
    EXPECT_TRUE(text.starts_with(units::msg(kMapContact, map.findingSerials[i], i == 0 ? "SP9XYZ" : "A71XX")))
        << text;
  }
}

// The English lines are longer than the German ones: none reaches past the
// block's right edge (10 units inside the page) into the strip beside it.
TEST(TitleBlockEnglishTest, TheEnglishBlockStaysOnThePage) {
  test_support::EnglishMessages english;
  const double scale = 1.0;
  const test_support::Image image = test_support::renderPng(renderContestMap(titledContest()).svg, scale);
  ASSERT_GT(image.width, 0) << "rsvg-convert failed";
  const int from = static_cast<int>(std::ceil((kPageWidth - 10 + 3) * scale));
  int drawn = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = from; x < image.width; ++x)
      drawn += test_support::near(image.at(x, y), {255, 255, 255}, 0) ? 0 : 1;
  }
  EXPECT_EQ(drawn, 0);
}

}  // namespace
}  // namespace exporter
