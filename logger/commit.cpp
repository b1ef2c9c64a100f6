#include "logger/commit.h"

#include "contest/scoring.h"

#include "contest/contest_files.h"
#include "logger/classify.h"
#include "logger/clock.h"
#include "logger/duplicate_check.h"
#include "logger/entry_form.h"
#include "units/printer/printer.h"
#include "units/sound/tones.h"
#include "units/text/cp437.h"

namespace logger {
namespace {

void finishRequest(units::Console& con, LoggerState& st) {
  st.commitRequested = false;
  st.classifyPending = false;
  eraseInputField(con);
}

// Nothing is written and the fields stay for the operator.
void refuseCommit(units::Console& con, LoggerState& st, const std::string& notice) {
  con.lowIntensity();
  showNotice(con, notice);
  units::risingSweep(con);
  finishRequest(con, st);
}

// After a commit the contact is empty, as the form shows it: a second F1
// (a key held down or bouncing) must not log the same contact again. Date and
// time stay: the clock keeps them.
void clearContact(CurrentQso& qso) {
  CurrentQso empty;
  empty.date = qso.date;
  empty.time = qso.time;
  qso = empty;
}

// The printer thread asks for the status and prints the record if it is on
// line; otherwise it closes the printer, which notePrinterStop then notes.
void echoOnPrinter(LoggerState& st, const std::string& record) {
  if (st.printerOn || st.printerSearching) units::printerEchoLine(record, st.stationData.entryCounter);
}

void showPrinterStop(units::Console& con, const units::PrinterStop& stop) {
  if (stop.message.empty()) return;
  const int column = con.cursorColumn(), row = con.cursorRow();
  con.lowIntensity();
  showNotice(con, units::utf8ToCp437("Drucker abgeschaltet: ") + stop.reason);
  con.moveCursor(column, row);
}

// The log under its name is another file than the one this run read (an
// editor's save or a sync tool renamed a new file over it). It is locked and
// read as at a resume, and `notice` says what changed; false, with the commit
// refused, where another logger holds it.
bool followReplacedLog(units::Console& con, LoggerState& st, std::string& notice) {
  const std::optional<units::FileIdentity> now = units::fileIdentity(st.logFileName);
  if (!now || !st.logIdentity || *now == *st.logIdentity) return true;
  if (!contest::lockLog(st.logFileName, st.locks)) {
    refuseCommit(con, st,
                 units::utf8ToCp437("Logdatei ersetzt und in einem anderen Logger offen: nichts geloggt."));
    return false;
  }
  const int before = st.stationData.entryCounter - 1;
  contest::resumeContestFiles(st.stationFileName, st.logFileName, st.stationData, st.logTable);
  st.logIdentity = now;
  if (!st.currentQso.call.empty()) st.currentQso.duplicate = callIsLogged(st, st.currentQso.call);
  const int records = st.stationData.entryCounter - 1;
  notice = units::utf8ToCp437("Logdatei ersetzt und neu gelesen: ") + std::to_string(records) +
           (records == 1 ? " Kontakt" : " Kontakte") +
           (records == before ? std::string(" wie bisher.") : " statt " + std::to_string(before) + ".");
  return true;
}

}  // namespace

void notePrinterStop(units::Console& con, LoggerState& st) {
  std::optional<units::PrinterStop> stop = units::takePrinterStop();
  if (!stop) return;
  if (st.printerOn) {
    st.printerOn = false;
    const int column = con.cursorColumn(), row = con.cursorRow();
    showNotice(con, "");
    con.moveCursor(column, row);
  }
  showPrinterStop(con, *stop);
}

std::string buildLogRecord(const CurrentQso& qso) {
  return contest::joinRecord(
      {qso.date, qso.time, qso.call, qso.sent, qso.received, qso.locator, qso.pointsText, qso.duplicate});
}

void commitQso(units::Console& con, LoggerState& st) {
  updateClock(con, st);
  // The printer may have been switched off while the item was typed.
  std::optional<units::PrinterStop> stop = units::takePrinterStop();
  if (stop) st.printerOn = false;
  if (st.currentQso.call.empty()) {
    // A notice about the call: the call typed next takes it away.
    showItemNotice(con, st, ItemKind::Call,
                   units::utf8ToCp437("Kein Rufzeichen eingegeben: nichts geloggt."));
    units::risingSweep(con);
    finishRequest(con, st);
    return;
  }
  std::string replaced;
  if (!followReplacedLog(con, st, replaced)) return;
  const long number = st.stationData.entryCounter;
  if (number < 1 || number > st.logTable.capacity ||
      static_cast<std::size_t>(number) > st.logTable.entries.size()) {
    refuseCommit(con, st,
                 units::utf8ToCp437("Das Log ist voll: ") + std::to_string(st.logTable.capacity) +
                     units::utf8ToCp437(" Kontakte, kein weiterer möglich."));
    return;
  }
  const std::string record = buildLogRecord(st.currentQso);
  if (contest::countsAsContact(record)) st.stationData.score += st.currentQso.points;
  st.logTable.entries[static_cast<std::size_t>(number - 1)] = record;
  contest::appendLogRecord(st.logFileName, record);
  contest::writeStationFile(st.stationFileName, st.stationData);
  echoOnPrinter(st, record);
  // The signal sounds once the contact is on disk: a signal or a closed
  // terminal during its 600 ms ends the program, never the contact.
  units::tripleBeep(con);
  clearContact(st.currentQso);
  ++st.stationData.entryCounter;
  buildSerialText(st);
  drawEntryForm(con, st);
  con.normalAttribute();
  con.highIntensity();
  con.moveCursor(kRecordColumn, kRecordRow);
  con.write(record);
  if (stop) showPrinterStop(con, *stop);
  if (!replaced.empty()) {
    con.lowIntensity();
    showNotice(con, replaced);
  }
  con.lowIntensity();
  finishRequest(con, st);
}

}  // namespace logger
