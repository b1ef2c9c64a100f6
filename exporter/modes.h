// The modes of the outside formats as one table, as exporter/bands.h is for
// bands: the name an operator gives, the EDI mode code and the ADIF mode. A
// record's mode is the one given, else the one its sent report shows.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "exporter/export_log.h"

namespace exporter {

// The EDI mode codes; None is 0, a contact whose mode is not known.
enum class ModeCode {
  None = 0,
  Ssb = 1,
  Cw = 2,
  SsbCw = 3,
  CwSsb = 4,
  Am = 5,
  Fm = 6,
  Rtty = 7,
  Sstv = 8,
  Atv = 9
};

struct Mode {
  std::string_view name;  // as --mode takes it, any letter case
  ModeCode code;
  std::string_view adif;  // the transmitted mode of a mixed pair
};

extern const std::array<Mode, 9> kModes;

// "SSB", "cw", "SSB/CW", "fm" ...; nothing for another text.
std::optional<ModeCode> modeNamed(std::string_view name);

// The ADIF mode of a code; empty for None.
std::string_view adifMode(ModeCode code);

// The names of the table, "SSB, CW, ... oder ATV", for messages.
std::string modeNames();

// The mode code of a record: the rig's where the record has it (none for a
// mode without an EDI code, such as packet), else the one given, else SSB
// for a two-digit sent report and CW for a three-digit one, else none.
ModeCode modeOf(const ExportRecord& record, std::optional<ModeCode> given);

}  // namespace exporter
