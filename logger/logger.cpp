#include "logger/logger.h"

#include "logger/classify.h"
#include "logger/clock.h"
#include "logger/commit.h"
#include "logger/entry_form.h"
#include "logger/input_line.h"
#include "logger/locator.h"
#include "logger/position.h"
#include "logger/startup_dialog.h"
#include "units/console/screen_unit.h"

namespace logger {
namespace {

// F1: a contact whose F1 was typed is logged before an end from outside.
bool isCommitKey(const units::Key& key) {
  return key.kind == units::Key::Kind::Extended && key.value == units::scan::kF1;
}

}  // namespace

void runMainLoopPass(units::Console& con, LoggerState& st) {
  // The printer's notices are drawn ahead of the wait, which shows the screen.
  notePrinterAnswer(con, st);
  for (notePrinterStop(con, st); !con.keyWaiting(); notePrinterStop(con, st)) {
    notePrinterAnswer(con, st);
    updateClock(con, st);
    notePosition(con, st);
    retryStationFile(con, st);
  }
  con.highIntensity();
  readInputLine(con, st);
  con.writeLine();
  if (st.commitRequested) {
    commitQso(con, st);
    forceClockRedraw(st);
  }
  if (st.quitRequested) st.classifyPending = false;
  if (st.classifyPending) classifyItem(con, st);
  st.classifyPending = true;
  if (!st.quitRequested) afterItem(con, st);
}

void runLogger(units::Console& con, LoggerState& st) {
  con.setTextMode(3);
  st.formHighlight = false;
  units::saveCursorShape(con);
  con.setTextColour(units::DosColour::Brown);
  con.setBackground(units::DosColour::Blue);
  showTitleScreen(con);
  con.setBackground(units::DosColour::Black);
  st.quitRequested = false;
  con.setTextColour(units::DosColour::Brown);
  units::explodeScreen(con, "1");
  st.currentQso.duplicate = false;
  st.classifyPending = true;
  runStartupDialog(con, st);
  contest::Position own = contest::locatorToPosition(st.stationData.ownLocator);
  st.ownLongitude = own.longitude;
  st.ownLatitude = own.latitude;
  buildSerialText(st);
  con.setWindow(kLegendWindow);
  drawKeyLegend(con);
  con.setWindow(kFormWindow);
  drawEntryForm(con, st);
  startPosition(con, st);
  forceClockRedraw(st);
  con.holdEndFor(isCommitKey);
  while (!st.quitRequested) runMainLoopPass(con, st);
  con.holdEndFor({});
  catchUpStationFile(st);
  con.setWindow(units::kWholeScreen);
  units::implodeScreen(con, "1");
  units::restoreCursorShape(con);
  st.locks.release();
  // The printer unit's exit step closes the printer and waits for its last
  // sheet; a printer that cannot take it is reported once the terminal is
  // restored.
}

}  // namespace logger
