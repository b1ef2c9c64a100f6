// The map the built exporter writes beside the contest files: read by xmllint
// and rendered by rsvg-convert, the findings of what it left out as lines of
// the check, left out with --no-map, and never half a file under its name.
#include <gtest/gtest.h>

#include "exporter/map/map_style.h"
#include "exporter_fixture.h"
#include "tests/support/map_render.h"

namespace exporter {
namespace {

using test_support::LatLon;
using test_support::PageOf;
using testing::qso;
using testing::readFile;

// Subsquare centres by hand: the own and JO70FD.
constexpr LatLon kOwn = test_support::kJO62QM;
constexpr LatLon kPrague{50 + 3.5 / 24, 14 + 5.5 / 12};

class ExporterMapRunTest : public testing::ExporterFolder {
 protected:
  void SetUp() override {
    ExporterFolder::SetUp();
    writeHeader("RName=Erika Mueller\n");
  }
  void writeJuni(const std::string& ownLocator = "JO62QM") {
    writeContest("juni",
                 {qso("14:05", "DK2XY", "59011", "JO62RN", "7", 1),
                  qso("14:09", "OK1KPA", "57020", "JO70FD", "274", 2),
                  qso("14:15", "DK2XY", "59011", "JO62RN", "7", 3, true)},
                 281, "DK0TV", ownLocator);
  }
  // Every line of the check that is about the map.
  static std::string mapLines(const std::string& out) {
    std::string lines;
    for (std::size_t at = out.find("Karte: "); at != std::string::npos; at = out.find("\nKarte: ", at)) {
      if (out[at] == '\n') ++at;
      std::size_t end = out.find('\n', at);
      lines += out.substr(at, end - at + 1);
      at = end;
    }
    return lines;
  }
};

TEST_F(ExporterMapRunTest, TheMapStandsBesideTheContestFiles) {
  writeJuni();
  testing::Outcome o = run("-b 144 --contest-name 'Prüfung Süd' juni");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("\nKeine Befunde.\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("\nGeschrieben: juni.edi, juni.adi, juni.svg\n"), std::string::npos) << o.out;
  std::string svg = readFile(dir / "juni.svg");
  std::string messages;
  EXPECT_TRUE(test_support::wellFormedXml(svg, &messages)) << messages;
  // The title block: the contest name as typed, and the exporter's figures.
  EXPECT_NE(svg.find(">Prüfung Süd<"), std::string::npos);
  EXPECT_NE(svg.find(">15.06.2024<"), std::string::npos);
  EXPECT_NE(svg.find(">OK1KPA JO70FD 274 km<"), std::string::npos);
  EXPECT_EQ(test_support::dotsIn(svg), 2u) << "the duplicate is not drawn";

  // All contacts within 500 km: the map shows 500 km around the own locator.
  MapLayout layout = mapLayout({kOwn.lat, kOwn.lon}, true, 500);
  test_support::Image image = test_support::renderPng(svg, test_support::kScale);
  ASSERT_GT(image.width, 0) << "rsvg-convert failed";
  EXPECT_TRUE(test_support::near(test_support::pixel(image, PageOf(layout, kOwn)),
                                 test_support::rgbOf("#c40000"), 8));
  // OK1KPA at 274 km, in the colour of 200-299 km.
  test_support::Rgb seen = test_support::pixel(image, PageOf(layout, kPrague));
  EXPECT_TRUE(test_support::near(seen, test_support::rgbOf("#dd513a"), 8))
      << seen.r << " " << seen.g << " " << seen.b;
}

TEST_F(ExporterMapRunTest, WhatTheMapLeavesOutIsALineOfTheCheck) {
  struct Case {
    const char* what;
    std::vector<std::string> records;
    std::string ownLocator;
    std::string lines;  // of the map in the check
    std::size_t dots;
  };
  const Case cases[] = {
      {"a locator of another shape, which the check names already",
       {qso("14:05", "DK2XY", "59011", "JO62RN", "7", 1), qso("14:09", "OK1KPA", "57020", "JO<&>", "274", 2)},
       "JO62QM",
       "",
       1},
      {"beyond the frame, which the check does not name",
       {qso("14:05", "DK2XY", "59011", "JO62RN", "7", 1),
        qso("14:09", "VK2ABC", "57020", "QF56OD", "16088", 2)},
       "JO62QM",
       "Karte: Nr. 2 VK2ABC: jenseits des Kartenrands, nur die Richtung gezeichnet\n",
       1},
      {"marked as duplicates, but the stations' first contacts: drawn",
       {qso("14:05", "DK2XY", "59011", "JO62RN", "7", 1, true),
        qso("14:09", "OK1KPA", "57020", "JO70FD", "274", 2, true)},
       "JO62QM",
       "",
       2},
      {"own locator blank",
       {qso("14:09", "OK1KPA", "57020", "JO70FD", "274", 1)},
       " ",
       "Karte: Eigener Locator fehlt: die Karte zeigt keine Verbindung\n",
       0},
      {"no contact", {}, "JO62QM", "", 0},
  };
  for (const Case& c : cases) {
    writeContest("juni", c.records, 0, "DK0TV", c.ownLocator);
    std::filesystem::remove(dir / "juni.svg");
    testing::Outcome o = run("-b 144 -c Juni juni");
    EXPECT_EQ(o.status, 0) << c.what << ": " << o.err;
    EXPECT_EQ(mapLines(o.out), c.lines) << c.what << ":\n" << o.out;
    ASSERT_TRUE(std::filesystem::exists(dir / "juni.svg")) << c.what;
    std::string svg = readFile(dir / "juni.svg");
    std::string messages;
    EXPECT_TRUE(test_support::wellFormedXml(svg, &messages)) << c.what << ": " << messages;
    EXPECT_EQ(test_support::dotsIn(svg), c.dots) << c.what;
  }
  // The map's lines are findings like the others; an empty log is one too.
  EXPECT_EQ(run("--strict -b 144 -c Juni juni").status, 3) << "no contact";
  writeContest("juni", cases[1].records);
  testing::Outcome o = run("--strict -b 144 -c Juni juni");
  EXPECT_EQ(o.status, 3);
  EXPECT_NE(o.out.find("\n1 Befund.\n"), std::string::npos) << o.out;
}

TEST_F(ExporterMapRunTest, NoMapLeavesItOut) {
  writeContest("juni", {qso("14:09", "OK1KPA", "57020", "JO<&>", "274", 1)});
  testing::Outcome o = run("--no-map -b 144 -c Juni juni");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(mapLines(o.out), "");
  EXPECT_NE(o.out.find("\nGeschrieben: juni.edi, juni.adi\n"), std::string::npos) << o.out;
  EXPECT_FALSE(std::filesystem::exists(dir / "juni.svg"));
  EXPECT_TRUE(std::filesystem::exists(dir / "juni.edi"));
}

TEST_F(ExporterMapRunTest, AMapThatCannotBeWrittenLeavesNoHalfFile) {
  writeJuni();
  std::filesystem::create_directories(dir / "juni.svg" / "voll");  // the name is taken by a folder
  testing::Outcome o = run("-b 144 -c Juni juni");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("»juni.svg«"), std::string::npos) << o.err;
  EXPECT_EQ(o.out.find("Geschrieben:"), std::string::npos) << o.out;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find(".svg."), std::string::npos) << "left behind: " << name;
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "juni.svg" / "voll"));
}

}  // namespace
}  // namespace exporter
