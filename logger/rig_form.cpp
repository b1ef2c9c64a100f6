#include "logger/rig_form.h"

#include <algorithm>
#include <utility>

#include "contest/log_record.h"
#include "logger/entry_form.h"
#include "logger/messages.h"
#include "logger/station_contests.h"
#include "units/text/messages.h"
#include "units/text/settings.h"

namespace logger {
namespace {

constexpr int kRigLabelColumn = 3;
constexpr std::uint8_t kRigLabelAttribute = 0x06;    // brown, as the form's labels
constexpr std::uint8_t kRigValueAttribute = 0x0E;    // yellow, as the values
constexpr std::uint8_t kRigOutsideAttribute = 0x0C;  // light red, as a duplicate

// Draws in the form window and leaves the cursor and attribute as found.
template <class Draw>
void besideTheInput(units::Console& con, Draw draw) {
  const int column = con.cursorColumn(), row = con.cursorRow();
  const std::uint8_t attribute = con.attribute();
  draw();
  con.moveCursor(column, row);
  con.setAttribute(attribute);
}

std::string rowOf(std::string text) {
  text.resize(kNoticeWidth, ' ');
  return text;
}

void showRigNotice(units::Console& con, const std::string& cp437) {
  besideTheInput(con, [&] {
    con.lowIntensity();
    showNotice(con, cp437);
  });
}

// The message row holds nothing the warning must leave standing: blank, the
// printer's line, or the rig's own word that it is back.
bool messageRowFree(const units::Console& con, const LoggerState& st) {
  const std::string row = messageRowText(con);
  return row == rowOf("") || row == rowOf(printerLine(st)) || row == rowOf(screenText(kRigBack));
}

void drawRigValue(units::Console& con, const LoggerState& st) {
  const PositionState& p = st.position;
  std::string text = p.shownRig.on ? units::rigText(p.shownRig) : screenText(kRigOff);
  text.resize(kRigValueWidth, ' ');
  con.setAttribute(p.rigBandWarning.empty() ? kRigValueAttribute : kRigOutsideAttribute);
  con.moveCursor(kValueColumn, kRigRow);
  con.write(text);
}

// "432 MHz", "1,3 GHz": the band a frequency lies in as the EDI file names
// it, else its whole MHz.
std::string bandText(long kHz) {
  if (std::optional<contest::Band> band = contest::bandOfFrequency(kHz)) return std::string(band->edi);
  return std::to_string(kHz / 1000) + " MHz";
}

// The warning while the rig's frequency lies outside the contest's band; ""
// within it, and without a band or a frequency.
std::string bandWarning(const units::RigView& view, const std::optional<contest::Band>& band) {
  if (!view.on || !view.frequency || !band) return "";
  const long kHz = static_cast<long>(*view.frequency / 1000);
  if (contest::bandOfFrequency(kHz) == band) return "";
  return units::msgCp437(kRigOutsideBand, bandText(kHz), band->edi);
}

// A warning that no longer holds goes, where it still stands; one that
// holds stands whenever the message row is free. It is made anew only when
// the frequency or the band changed.
void noteBand(units::Console& con, LoggerState& st, bool& redraw) {
  PositionState& p = st.position;
  const std::optional<contest::Band> band = contestBand(st);
  if (redraw || band != p.rigBandChecked) {
    p.rigBandChecked = band;
    std::string warning = bandWarning(p.shownRig, band);
    if (warning != p.rigBandWarning) {
      redraw = true;
      if (!p.rigBandWarning.empty() && messageRowText(con) == rowOf(p.rigBandWarning))
        showRigNotice(con, printerLine(st));
      p.rigBandWarning = std::move(warning);
    }
  }
  if (!p.rigBandWarning.empty() && messageRowFree(con, st)) showRigNotice(con, p.rigBandWarning);
}

}  // namespace

void startRig(units::Console& con, LoggerState& st) {
  PositionState& p = st.position;
  const char* setting = units::setting(units::kRigVariable);
  if (setting == nullptr || *setting == '\0') return;
  std::string error;
  std::optional<units::RigSetting> rig = units::parseRigSetting(setting, error);
  if (!rig) {
    showRigNotice(con, error);
    return;
  }
  p.rig = std::make_unique<units::Rig>(std::move(*rig));
  p.fileBand = ownContestBand(st.logFileName);
  drawRigRow(con, st);
}

void drawRigRow(units::Console& con, const LoggerState& st) {
  if (!st.position.rig) return;
  besideTheInput(con, [&] {
    con.setAttribute(kRigLabelAttribute);
    con.moveCursor(kRigLabelColumn, kRigRow);
    con.write(screenText(kRigLabel));
    drawRigValue(con, st);
  });
}

void noteRig(units::Console& con, LoggerState& st) {
  PositionState& p = st.position;
  if (!p.rig) return;
  if (std::optional<std::string> stop = p.rig->takeStop()) {
    showRigNotice(con, units::msgCp437(kRigStopped, *stop));
    p.rigStopShown = true;
  }
  const units::RigView view = p.rig->view();
  // The notice that it is off does not stand once it answers again.
  if (view.on && std::exchange(p.rigStopShown, false)) showRigNotice(con, screenText(kRigBack));
  bool redraw = view != p.shownRig;
  p.shownRig = view;
  noteBand(con, st, redraw);
  if (redraw) besideTheInput(con, [&] { drawRigValue(con, st); });
}

std::optional<contest::Band> contestBand(LoggerState& st) {
  PositionState& p = st.position;
  if (p.fileBand) return p.fileBand;
  if (p.firstRigBand) return p.firstRigBand;
  // The first contact logged with a rig, looked for once in each record.
  const long logged =
      std::min<long>(st.stationData.entryCounter - 1, static_cast<long>(st.logTable.entries.size()));
  for (; p.rigBandLookedUpTo < logged && !p.firstRigBand; ++p.rigBandLookedUpTo) {
    const std::string& record = st.logTable.entries[static_cast<std::size_t>(p.rigBandLookedUpTo)];
    if (std::optional<contest::RigStamp> stamp = contest::recordRig(record))
      p.firstRigBand = contest::bandOfFrequency(stamp->kHz);
  }
  return p.firstRigBand;
}

std::string rigColumns(const LoggerState& st) {
  if (!st.position.rig) return "";
  const units::RigView view = st.position.rig->view();
  if (!view.on || !view.frequency) return "";
  return contest::rigText(static_cast<long>(*view.frequency / 1000), view.mode);
}

}  // namespace logger
