// The band table: frequencies to names and the usual spellings back.
#include "contest/bands.h"

#include <gtest/gtest.h>

#include <utility>

namespace contest {
namespace {

TEST(BandTest, FrequenciesAndNames) {
  const struct {
    const char* given;
    const char* edi;
    const char* adif;
  } cases[] = {
      {"50", "50 MHz", "6m"},       {"70", "70 MHz", "4m"},         {"144", "144 MHz", "2m"},
      {"145.5", "144 MHz", "2m"},   {"432", "432 MHz", "70cm"},     {"1296", "1,3 GHz", "23cm"},
      {"2320", "2,3 GHz", "13cm"},  {"3400", "3,4 GHz", "9cm"},     {"5760", "5,7 GHz", "6cm"},
      {"10368", "10 GHz", "3cm"},   {"24048", "24 GHz", "1.25cm"},  {"47088", "47 GHz", "6mm"},
      {"76032", "76 GHz", "4mm"},   {"122250", "120 GHz", "2.5mm"}, {"134928", "144 GHz", "2mm"},
      {"241920", "248 GHz", "1mm"}, {"2m", "144 MHz", "2m"},        {"70CM", "432 MHz", "70cm"},
      {"23cm", "1,3 GHz", "23cm"},  {"1,3 GHz", "1,3 GHz", "23cm"},
  };
  for (const auto& c : cases) {
    std::optional<Band> band = findBand(c.given);
    ASSERT_TRUE(band.has_value()) << c.given;
    EXPECT_EQ(band->edi, c.edi) << c.given;
    EXPECT_EQ(band->adif, c.adif) << c.given;
  }
  for (const char* bad : {"", "100", "2", "2mm2", "1..3", "abc", "-144"}) EXPECT_FALSE(findBand(bad)) << bad;
}

// The spellings an operator writes in the header file or the option.
TEST(BandTest, UsualSpellings) {
  const std::pair<const char*, const char*> cases[] = {
      {"2 m", "144 MHz"},      {"2m", "144 MHz"},    {"144", "144 MHz"},     {"145 MHz", "144 MHz"},
      {"145,3MHz", "144 MHz"}, {"70 cm", "432 MHz"}, {"432", "432 MHz"},     {"1296 MHz", "1,3 GHz"},
      {"23cm", "1,3 GHz"},     {"23 CM", "1,3 GHz"}, {"1,3 GHz", "1,3 GHz"}, {"1.3GHz", "1,3 GHz"},
      {"10 GHz", "10 GHz"},    {"6 m", "50 MHz"},    {"2 mm", "144 GHz"},    {"144 mhz", "144 MHz"},
  };
  for (const auto& [given, edi] : cases) {
    std::optional<Band> band = findBand(given);
    ASSERT_TRUE(band.has_value()) << given;
    EXPECT_EQ(band->edi, edi) << given;
  }
  for (const char* bad : {"2 x", "MHz", "145 kHz", "100 MHz", "2 km", "m", "GHz 1,3"}) {
    EXPECT_FALSE(findBand(bad)) << bad;
  }
}

// A rig's frequency in kHz, as a record keeps it: the band it lies in, the
// edges inside, and its MHz as the outside formats write them.
TEST(BandTest, TheBandOfAFrequency) {
  const struct {
    long kHz;
    const char* edi;  // "" for none
    const char* mhz;
  } cases[] = {
      {144300, "144 MHz", "144.300"},
      {144000, "144 MHz", "144.000"},  // the lower edge
      {148000, "144 MHz", "148.000"},  // the upper edge
      {148001, "", "148.001"},         // above 2 m
      {432200, "432 MHz", "432.200"},
      {1296200, "1,3 GHz", "1296.200"},
      {50090, "50 MHz", "50.090"},
      {28500, "", "28.500"},  // 10 m: below the table
      {10368100, "10 GHz", "10368.100"},
      {250000001, "", "250000.001"},  // above its last band
      {7005, "", "7.005"},            // the kHz with leading zeros
  };
  for (const auto& c : cases) {
    const std::optional<Band> band = bandOfFrequency(c.kHz);
    EXPECT_EQ(band ? band->edi : "", c.edi) << c.kHz;
    EXPECT_EQ(megahertzText(c.kHz), c.mhz) << c.kHz;
    // The band a frequency lies in is the band its MHz name.
    if (band) {
      EXPECT_EQ(findBand(c.mhz), band) << c.kHz;
    }
  }
}

}  // namespace
}  // namespace contest
