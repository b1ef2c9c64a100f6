// The map of generated contests, rendered by rsvg-convert and read as pixels:
// each thing is looked for where an independent projection puts it.
#include "exporter/map/contest_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/map_render.h"
#include "units/text/cp437.h"

namespace exporter {
namespace {

using test_support::Image;
using test_support::near;
using test_support::renderPng;
using test_support::Rgb;
using test_support::rgbOf;

using test_support::kScale;
using test_support::LatLon;
using test_support::PageOf;

// Subsquare centres by hand: the own and JN58TD.
constexpr LatLon kOwn = test_support::kJO62QM;
constexpr LatLon kMunich{48 + 3.5 / 24, 10 + 19.5 / 12};

using test_support::pixel;

MapContact contact(std::int64_t serial, std::string call, std::string locator, std::int64_t km,
                   bool dup = false) {
  return {serial, std::move(call), std::move(locator), km, dup};
}

// A contest of JO62QM whose contacts all go south-east, so that the places
// looked at in the west and north stay clear of their lines; one contact to
// Munich and the worked square JO40 away from every contact.
MapInput generatedContest() {
  MapInput input;
  input.ownCall = "DK0TV";
  input.ownLocator = "JO62QM";
  input.scoringGroup = "B";
  input.contestName =
      "Pr\x81"
      "fkontest";
  input.date = "06.06.2026";
  const char* squares[] = {"JN79", "JN88", "JN97", "KN07", "KN16", "KN05", "JN96", "KN14"};
  std::int64_t serial = 1;
  for (int i = 0; i < 40; ++i) {
    std::string locator = std::string(squares[i % 8]) + static_cast<char>('A' + (i * 7) % 24) +
                          static_cast<char>('A' + (i * 5) % 24);
    input.contacts.push_back(contact(serial++, "OK" + std::to_string(i) + "AB", locator, 300 + 20 * i));
  }
  input.contacts.push_back(contact(serial++, "DL1MUC", "JN58TD", 502));
  input.workedSquares = {{"JO40", 3}, {"JN58", 1}, {"JN79", 5}};
  input.contactCount = serial - 1;
  input.points = 50000;
  input.bigSquareCount = 3;
  input.countryCount = 2;
  input.countries = {"Deutschland", "\x99sterreich"};
  input.longest = input.contacts[39];
  return input;
}

class ContestMapTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    map_ = new ContestMap(renderContestMap(generatedContest()));
    // TARVIK_KEEP_MAP=PATH keeps the rendered PNG for a look.
    const char* keep = std::getenv("TARVIK_KEEP_MAP");
    image_ = new Image(renderPng(map_->svg, kScale, keep ? keep : ""));
  }
  static void TearDownTestSuite() {
    delete map_;
    delete image_;
  }
  static ContestMap* map_;
  static Image* image_;
};
ContestMap* ContestMapTest::map_ = nullptr;
Image* ContestMapTest::image_ = nullptr;

TEST_F(ContestMapTest, IsWellFormedXmlOnOnePageWithoutFindings) {
  std::string messages;
  EXPECT_TRUE(test_support::wellFormedXml(map_->svg, &messages)) << messages;
  EXPECT_NE(map_->svg.find("width=\"277mm\" height=\"190mm\""), std::string::npos);
  EXPECT_TRUE(map_->findings.empty());
  ASSERT_GT(image_->width, 0) << "rsvg-convert failed";
}

TEST_F(ContestMapTest, CentreMarkerIsAtTheCentreOfTheFrame) {
  const MapLayout& l = map_->layout;
  EXPECT_NEAR(l.centreX, (l.frameLeft + l.frameRight) / 2, 1e-9);
  EXPECT_NEAR(l.centreLatitude, kOwn.lat, 1e-6);
  EXPECT_TRUE(near(pixel(*image_, PageOf(l, kOwn)), rgbOf("#c40000"), 8));
}

TEST_F(ContestMapTest, WorkedSquareIsFilledAtItsPlace) {
  // A quarter into JO40 from its south-west corner: land with the shade of 2-3 contacts.
  Rgb land = rgbOf("#f3ecd9"), square = rgbOf("#1b7837");
  auto blend = [](int a, int b) { return static_cast<int>(std::lround(a * 0.72 + b * 0.28)); };
  Rgb expected{blend(land.r, square.r), blend(land.g, square.g), blend(land.b, square.b)};
  Rgb seen = pixel(*image_, PageOf(map_->layout, {50.25, 8.5}));
  EXPECT_TRUE(near(seen, expected, 6)) << seen.r << " " << seen.g << " " << seen.b;
  // Outside the square (JO41) the land is plain.
  EXPECT_TRUE(near(pixel(*image_, PageOf(map_->layout, {51.5, 8.5})), land, 6));
}

TEST_F(ContestMapTest, ContactDotIsAtItsPlaceInTheColourOfItsDistance) {
  PageOf dot(map_->layout, kMunich);
  EXPECT_TRUE(near(pixel(*image_, dot), rgbOf("#932667"), 8));  // the class of 500-699 km
  // The line from the centre reaches it: a point half way is not land.
  PageOf own(map_->layout, kOwn);
  Rgb halfWay = image_->at(static_cast<int>(std::lround((own.x + dot.x) / 2)),
                           static_cast<int>(std::lround((own.y + dot.y) / 2)));
  EXPECT_FALSE(near(halfWay, rgbOf("#f3ecd9"), 20));
}

TEST_F(ContestMapTest, SeaAndLandWhereTheCoastlineSays) {
  struct Case {
    const char* place;
    LatLon at;
    bool land;
  };
  const Case cases[] = {
      {"Baltic Sea south of Gotland", {55.5, 17.0}, false},
      {"North Sea", {55.5, 5.0}, false},
      {"Hesse", {49.5, 9.0}, true},
      {"Smaland", {57.5, 15.0}, true},
      {"Scania", {55.9, 13.6}, true},
  };
  for (const Case& c : cases) {
    Rgb seen = pixel(*image_, PageOf(map_->layout, c.at));
    EXPECT_TRUE(near(seen, rgbOf(c.land ? "#f3ecd9" : "#d6e6f2"), 6))
        << c.place << ": " << seen.r << " " << seen.g << " " << seen.b;
  }
}

// The strip between the frame and the title block stays white, however far
// the land and a line beyond the map's largest radius reach.
void expectNothingBesideTheFrame(const Image& image, const MapLayout& layout) {
  int from = static_cast<int>(std::ceil((layout.frameRight + 4) * kScale));
  int to = static_cast<int>(std::floor(1945 * kScale));
  int drawn = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = from; x <= to; ++x) drawn += near(image.at(x, y), {255, 255, 255}, 0) ? 0 : 1;
  }
  EXPECT_EQ(drawn, 0);
}

// The labels stay readable: the rings' labels stand over the contact lines
// (later in the file is on top), and the own big square's name is not under
// the own station's mark, whatever the scale.
TEST(ContestMapLabelTest, RingLabelsOverTheLinesAndTheOwnSquaresNameBesideTheMark) {
  for (const char* far : {"JO65MJ", "KO85TS", "IO91WM"}) {
    MapInput input;
    input.ownCall = "DK0TV";
    input.ownLocator = "JO62QM";
    input.contacts = {contact(1, "DL1ABC", "JO62RN", 7), contact(2, "UA3ABC", far, 1600)};
    input.workedSquares = {{"JO62", 1}};
    ContestMap map = renderContestMap(input);
    const std::string& svg = map.svg;
    std::size_t lines = svg.find("stroke-linecap=\"round\"");
    std::size_t ringLabel = svg.find(" km</text>");
    ASSERT_NE(lines, std::string::npos) << far;
    ASSERT_NE(ringLabel, std::string::npos) << far;
    EXPECT_GT(ringLabel, lines) << far;
    EXPECT_NE(svg.find("paint-order=\"stroke\">", svg.rfind("<text", ringLabel)), std::string::npos);

    std::smatch name;
    ASSERT_TRUE(std::regex_search(
        svg, name, std::regex(R"re(<text x="(-?[0-9]+)" y="(-?[0-9]+)" font-size="([0-9]+)"[^>]*>JO62<)re")))
        << far;
    double x = std::stod(name[1]), size = std::stod(name[3]);
    double middle = std::stod(name[2]) - 0.35 * size;  // the baseline stands below the name's middle
    double dx = std::fabs(x - map.layout.centreX), dy = std::fabs(middle - map.layout.centreY);
    // The name's box (4 characters of at most 0.7 of the size) keeps clear of the mark's 20 units.
    EXPECT_TRUE(dx >= 2 * 0.7 * size + 20 || dy >= size / 2 + 20)
        << far << ": name at " << x << "," << middle << ", mark at " << map.layout.centreX << ","
        << map.layout.centreY;
  }
}

TEST_F(ContestMapTest, NothingIsDrawnOutsideTheFrame) { expectNothingBesideTheFrame(*image_, map_->layout); }

TEST(ContestMapFarTest, ContactBeyondTheLargestRadiusIsCutAtTheFrame) {
  MapInput input = generatedContest();
  input.contacts.push_back(contact(99, "A71XX", "LL55AA", 4300));
  ContestMap map = renderContestMap(input);
  EXPECT_DOUBLE_EQ(map.layout.radiusKm, 3000);
  ASSERT_EQ(map.findings.size(), 1u);
  EXPECT_EQ(map.findings[0], "Nr. 99 A71XX: jenseits des Kartenrands, nur die Richtung gezeichnet");
  Image image = renderPng(map.svg, kScale);
  ASSERT_GT(image.width, 0);
  expectNothingBesideTheFrame(image, map.layout);
  EXPECT_TRUE(test_support::wellFormedXml(map.svg));
  // Far north the land stops at the coast: no band where Asia crosses the 180th meridian.
  EXPECT_TRUE(near(pixel(image, PageOf(map.layout, {71.25, 30.0})), rgbOf("#d6e6f2"), 6)) << "Barents Sea";
  EXPECT_TRUE(near(pixel(image, PageOf(map.layout, {72.0, -30.0})), rgbOf("#f3ecd9"), 6)) << "Greenland";
}

TEST_F(ContestMapTest, TextsAreUtf8AndTheLongestContactIsLabelled) {
  const std::string& svg = map_->svg;
  EXPECT_NE(svg.find("Pr\xC3\xBC"
                     "fkontest"),
            std::string::npos);
  EXPECT_NE(svg.find("\xC3\x96sterreich"), std::string::npos);
  EXPECT_NE(svg.find("Gro\xC3\x9f"
                     "felder"),
            std::string::npos);
  EXPECT_NE(svg.find("font-family=\"sans-serif\""), std::string::npos);
  const MapContact& longest = generatedContest().longest;
  std::string label = longest.call + " " + longest.locator + " " + std::to_string(longest.km) + " km";
  std::size_t first = svg.find(label);
  ASSERT_NE(first, std::string::npos) << label;
  EXPECT_NE(svg.find(label, first + 1), std::string::npos) << "in the map and in the title block";
}

// Contacts beyond those given are said in the title block, and only then.
TEST(ContestMapTitleTest, SaysThatItDrawsOnlyTheFirstContactsOfALargerLog) {
  for (std::int64_t leftOut : {0, 5}) {
    MapInput input = generatedContest();
    input.contactsLeftOut = leftOut;
    ContestMap map = renderContestMap(input);
    std::string line = "In der Karte: die ersten " + std::to_string(input.contacts.size()) + " QSOs";
    EXPECT_EQ(map.svg.find(line) != std::string::npos, leftOut > 0) << leftOut;
    EXPECT_EQ(map.svg.find("In der Karte") != std::string::npos, leftOut > 0) << leftOut;
    EXPECT_EQ(map.contactsDrawn, static_cast<std::int64_t>(input.contacts.size()));
    EXPECT_TRUE(test_support::wellFormedXml(map.svg));
  }
}

using test_support::dotsIn;

// Big squares have their lines where a square is large enough on the page:
// on the parallel of 51 degrees west of the centre, a line at 500 km and
// plain land at 3,000 km.
TEST(ContestMapGridTest, BigSquareLinesWhereTheScaleAllowsThem) {
  struct Case {
    std::vector<MapContact> contacts;
    double radiusKm;
    bool line;
  };
  const Case cases[] = {{{}, 500, true}, {{contact(1, "A71XX", "LL55AA", 4300)}, 3000, false}};
  for (const Case& c : cases) {
    MapInput input;
    input.ownLocator = "JO62QM";
    input.contacts = c.contacts;
    ContestMap map = renderContestMap(input);
    ASSERT_DOUBLE_EQ(map.layout.radiusKm, c.radiusKm);
    Image image = renderPng(map.svg, 1.0);
    ASSERT_GT(image.width, 0);
    Rgb seen = pixel(image, PageOf(map.layout, {51.0, 11.5}, 1.0));
    Rgb land = rgbOf("#f3ecd9");
    if (c.line) {
      EXPECT_GT(land.r - seen.r, 20) << seen.r << " " << seen.g << " " << seen.b;
    } else {
      EXPECT_TRUE(near(seen, land, 6)) << seen.r << " " << seen.g << " " << seen.b;
    }
  }
}

TEST(ContestMapExtentTest, ExtentCoversTheContactsOrTheSurroundings) {
  struct Case {
    const char* what;
    std::vector<MapContact> contacts;
    double minKm, maxKm;
  };
  const Case cases[] = {
      {"no contact", {}, 500, 500},
      {"only the own square", {contact(1, "DL1A", "JO62QN", 5), contact(2, "DL2A", "JO62RM", 6)}, 500, 500},
      {"one at 929 km", {contact(1, "G4ABC", "IO91WM", 929)}, 929 * 1.05, 929 * 1.25 + 50},
  };
  for (const Case& c : cases) {
    MapInput input;
    input.ownCall = "DK0TV";
    input.ownLocator = "JO62QM";
    input.contacts = c.contacts;
    ContestMap map = renderContestMap(input);
    EXPECT_GE(map.layout.radiusKm, c.minKm) << c.what;
    EXPECT_LE(map.layout.radiusKm, c.maxKm) << c.what;
    EXPECT_EQ(dotsIn(map.svg), c.contacts.size()) << c.what;
    EXPECT_TRUE(map.findings.empty()) << c.what;
  }
}

TEST(ContestMapDuplicateTest, DuplicatesAreNotDrawnTwice) {
  MapInput input;
  input.ownLocator = "JO62QM";
  input.contacts = {contact(1, "DL1MUC", "JN58TD", 502), contact(2, "DL1MUC", "JN58TD", 502, true),
                    contact(3, "DL1MUC", "JN58TD", 502), contact(4, "DL1MUC", "JN58TC", 498)};
  ContestMap map = renderContestMap(input);
  EXPECT_EQ(map.contactsDrawn, 2);
  EXPECT_EQ(dotsIn(map.svg), 2u);
}

TEST(ContestMapBadInputTest, BadInputGivesAMapWithoutThoseContactsAndAFinding) {
  struct Case {
    const char* what;
    std::string ownLocator;
    std::vector<MapContact> contacts;
    std::int64_t drawn;
    std::vector<std::string> findings;
  };
  const Case cases[] = {
      {"own locator blank",
       "      ",
       {contact(1, "DL1MUC", "JN58TD", 502)},
       0,
       {"Eigener Locator fehlt: die Karte zeigt keine Verbindung"}},
      {"own locator of another shape",
       "JO6",
       {contact(1, "DL1MUC", "JN58TD", 502)},
       0,
       {"Eigener Locator »JO6« hat nicht die Form eines Locators: die Karte zeigt keine Verbindung"}},
      // Small letters are a locator's shape, folded.
      {"partner locators of another shape",
       "JO62QM",
       {contact(1, "DL1MUC", "JN58TD", 502), contact(2, "OK1A", "JN6", 0), contact(3, "OK2A", "jn79ab", 0),
        contact(4, "OK3A", "JN79AZ", 0), contact(5, "OK4A", "", 0)},
       2,
       {"Nr. 2 OK1A: Locator »JN6« hat nicht die Form eines Locators, fehlt in der Karte",
        "Nr. 4 OK3A: Locator »JN79AZ« hat nicht die Form eines Locators, fehlt in der Karte",
        "Nr. 5 OK4A: ohne Locator, fehlt in der Karte"}},
      {"only duplicates",
       "JO62QM",
       {contact(1, "DL1MUC", "JN58TD", 502, true), contact(2, "OK1A", "JN79AB", 300, true)},
       0,
       {"Im Log stehen nur doppelte QSOs: die Karte zeigt keine Verbindung"}},
      {"texts that are no XML",
       "JO62QM",
       {contact(1, "<&\x01\">", "JN58TD", 502), contact(2, "\x8e\x99\x9a", "J<&>", 0)},
       1,
       {"Nr. 2 ÄÖÜ: Locator »J<&>« hat nicht die Form eines Locators, fehlt in der Karte"}},
  };
  for (const Case& c : cases) {
    MapInput input;
    input.ownCall = "<DK0TV&>";
    input.ownLocator = c.ownLocator;
    input.contacts = c.contacts;
    input.longest = c.contacts.front();
    ContestMap map = renderContestMap(input);
    EXPECT_EQ(map.contactsDrawn, c.drawn) << c.what;
    EXPECT_EQ(dotsIn(map.svg), static_cast<std::size_t>(c.drawn)) << c.what;
    // The findings are code page 437, as the check prints them.
    std::vector<std::string> findings;
    for (const std::string& finding : c.findings) findings.push_back(units::utf8ToCp437(finding));
    EXPECT_EQ(map.findings, findings) << c.what;
    std::string messages;
    EXPECT_TRUE(test_support::wellFormedXml(map.svg, &messages)) << c.what << ": " << messages;
  }
}

}  // namespace
}  // namespace exporter
