#include "contest/bands.h"

#include <array>
#include <cctype>
#include <string>

namespace contest {
namespace {

// The edges are the wider of the two definitions' ranges, so that every
// frequency either names as the band's own lands in it.
constexpr std::array<Band, 15> kBands{{
    {50, 54, "50 MHz", "6m", "50"},
    {70, 71, "70 MHz", "4m", "70"},
    {144, 148, "144 MHz", "2m", "144"},
    {420, 450, "432 MHz", "70cm", "432"},
    {1240, 1300, "1,3 GHz", "23cm", "1296"},
    {2300, 2450, "2,3 GHz", "13cm", "2320"},
    {3300, 3600, "3,4 GHz", "9cm", "3400"},
    {5650, 5925, "5,7 GHz", "6cm", "5760"},
    {10000, 10500, "10 GHz", "3cm", "10368"},
    {24000, 24250, "24 GHz", "1.25cm", "24048"},
    {47000, 47200, "47 GHz", "6mm", "47088"},
    {75500, 81000, "76 GHz", "4mm", "76032"},
    {119980, 123000, "120 GHz", "2.5mm", "122250"},
    {134000, 149000, "144 GHz", "2mm", "134928"},
    {241000, 250000, "248 GHz", "1mm", "241920"},
}};

// A frequency in MHz: digits with at most one decimal point or comma.
std::optional<double> megahertz(std::string_view text) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  std::string digits;
  bool point = false;
  for (char c : text) {
    if (c == '.' || c == ',') {
      if (point) return std::nullopt;
      point = true;
      digits += '.';
    } else if (c >= '0' && c <= '9') {
      digits += c;
    } else {
      return std::nullopt;
    }
  }
  if (digits.front() == '.' || digits.back() == '.') return std::nullopt;
  return std::stod(digits);
}

// The text without blanks, in lower case.
std::string packed(std::string_view text) {
  std::string s;
  for (char c : text) {
    if (c != ' ' && c != '\t') s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return s;
}

}  // namespace

std::optional<Band> findBand(std::string_view text) {
  // "2 m", "70 CM", "145 MHz", "1,3 GHz": blanks and the letter case do not count.
  std::string given = packed(text);
  for (const Band& band : kBands) {
    if (given == packed(band.adif) || given == packed(band.edi)) return band;
  }
  double factor = 1;
  std::string_view number = given;
  if (number.ends_with("mhz")) {
    number.remove_suffix(3);
  } else if (number.ends_with("ghz")) {
    number.remove_suffix(3);
    factor = 1000;
  }
  if (std::optional<double> mhz = megahertz(number)) {
    for (const Band& band : kBands) {
      if (*mhz * factor >= band.lowMHz && *mhz * factor <= band.highMHz) return band;
    }
  }
  return std::nullopt;
}

std::optional<Band> bandOfFrequency(long kHz) {
  for (const Band& band : kBands) {
    if (kHz >= band.lowMHz * 1000 && kHz <= band.highMHz * 1000) return band;
  }
  return std::nullopt;
}

std::string megahertzText(long kHz) {
  const std::string decimals = std::to_string(kHz % 1000);
  return std::to_string(kHz / 1000) + "." + std::string(3 - decimals.size(), '0') + decimals;
}

}  // namespace contest
