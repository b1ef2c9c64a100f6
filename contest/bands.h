// The amateur bands from 50 MHz up, as the two outside formats name them: the
// EDI file's PBand spelling and the ADIF band. One table; a band is found by
// a frequency in MHz inside it, by its ADIF name or by its EDI spelling. The
// exporter names the bands in its files by it, the logger a station's bands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace contest {

struct Band {
  double lowMHz, highMHz;  // the band's edges, both inside it
  std::string_view edi;    // "144 MHz", "1,3 GHz"
  std::string_view adif;   // "2m", "23cm"
  std::string_view mhz;    // the band by its usual frequency in MHz, "144", "1296": for file names
  friend bool operator==(const Band&, const Band&) = default;
};

// "144", "1296", "10368" (MHz, also with a decimal point or comma), "145 MHz",
// "1,3 GHz", "2m", "2 m", "70CM" (blanks and letter case do not count);
// nothing for anything else.
std::optional<Band> findBand(std::string_view text);

// The band a frequency in kHz (a rig's, as a record keeps it) lies in; none
// outside every band of the table.
std::optional<Band> bandOfFrequency(long kHz);

// A frequency in kHz in MHz with the kHz as three decimals: "144.300".
std::string megahertzText(long kHz);

}  // namespace contest
