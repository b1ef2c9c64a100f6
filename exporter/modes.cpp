#include "exporter/modes.h"

#include <cctype>

#include "exporter/messages.h"

namespace exporter {

// Names must be in capitals, because modeNamed raises only the letters of its input.
const std::array<Mode, 9> kModes{{
    {"SSB", ModeCode::Ssb, "SSB"},
    {"CW", ModeCode::Cw, "CW"},
    {"SSB/CW", ModeCode::SsbCw, "SSB"},
    {"CW/SSB", ModeCode::CwSsb, "CW"},
    {"AM", ModeCode::Am, "AM"},
    {"FM", ModeCode::Fm, "FM"},
    {"RTTY", ModeCode::Rtty, "RTTY"},
    {"SSTV", ModeCode::Sstv, "SSTV"},
    {"ATV", ModeCode::Atv, "ATV"},
}};

std::optional<ModeCode> modeNamed(std::string_view name) {
  for (const Mode& m : kModes) {
    if (m.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size(); ++i)
      same = same && std::toupper(static_cast<unsigned char>(name[i])) == m.name[i];
    if (same) return m.code;
  }
  return std::nullopt;
}

std::string_view adifMode(ModeCode code) {
  for (const Mode& m : kModes) {
    if (m.code == code) return m.adif;
  }
  return "";
}

std::string modeNames() {
  std::string names;
  for (std::size_t i = 0; i + 1 < kModes.size(); ++i) {
    if (i > 0) names += ", ";
    names += kModes[i].name;
  }
  return units::msg(kListOr, names, kModes.back().name);
}

ModeCode modeOf(const ExportRecord& record, std::optional<ModeCode> given) {
  if (record.rig && record.rig->mode) return modeNamed(record.rig->mode->adif).value_or(ModeCode::None);
  if (given) return *given;
  // RS is phone, RST telegraphy: the sent report gives the transmitted
  // mode, the received one the mode received.
  const std::optional<SplitReport>& sent = record.sentReport;
  const std::optional<SplitReport>& received = record.receivedReport;
  if (!sent && !received) return ModeCode::None;
  const bool sentPhone = sent ? sent->rst.size() == 2 : received->rst.size() == 2;
  const bool receivedPhone = received ? received->rst.size() == 2 : sentPhone;
  if (sentPhone == receivedPhone) return sentPhone ? ModeCode::Ssb : ModeCode::Cw;
  return sentPhone ? ModeCode::SsbCw : ModeCode::CwSsb;
}

}  // namespace exporter
