// A commit never ends the logger: whatever fails, the operator reads in the
// message row whether the contact is logged. It is logged once its record is
// in the log, which is what a resume reads; the station file that lags
// behind it is written again later.
#include "logger/commit.h"

#include "contest/scoring.h"

#include "contest/contest_files.h"
#include "contest/log_record.h"
#include "logger/classify.h"
#include "logger/clock.h"
#include "logger/duplicate_check.h"
#include "logger/entry_form.h"
#include "logger/messages.h"
#include "logger/rig_form.h"
#include "units/printer/printer.h"
#include "units/sound/tones.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace logger {
namespace {

// How often the idle loop tries again to write a station file that lags behind.
constexpr int kStationRetrySeconds = 5;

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

// A failure told in the message row: the system's reason, and the file unless
// the notice names it, or the whole message of any other failure.
std::string failureText(const units::FatalError& e, bool namesFile = true) {
  if (const auto* file = dynamic_cast<const units::FileError*>(&e))
    return units::systemReason(file->error()) + (namesFile ? " (" + file->path() + ")" : "");
  return e.what();
}

std::string notLogged(const std::string& why) { return units::msgCp437(kNotLogged, why); }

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
// `number` is the contact's serial number, which names it where it does not
// reach paper; while printing is being switched on the line is handed over too.
void echoOnPrinter(LoggerState& st, const std::string& record, long number) {
  if (st.printerOn || st.printerSearching) units::printerEchoLine(record, static_cast<int>(number));
}

// Writes a notice without moving the cursor away from where the operator types.
void showNoticeAside(units::Console& con, const std::string& notice) {
  const int column = con.cursorColumn(), row = con.cursorRow();
  con.lowIntensity();
  showNotice(con, notice);
  con.moveCursor(column, row);
}

// A printer that went off by itself says why, and its line keeps saying it.
void showPrinterStop(units::Console& con, LoggerState& st, const units::PrinterStop& stop) {
  if (stop.message.empty()) return;
  st.printerOffNotice = units::msgCp437(kPrinterSwitchedOff, stop.reason);
  showNoticeAside(con, st.printerOffNotice);
}

// The sent report typed for this contact carries the serial number it was
// typed with; after a log read anew the contact has another one.
void renumberSentReport(LoggerState& st) {
  const std::string before = st.serialText;
  buildSerialText(st);
  std::string sent = st.currentQso.sent;
  while (!sent.empty() && sent.back() == ' ') sent.pop_back();
  if (before == st.serialText || !sent.ends_with(before)) return;
  sent.replace(sent.size() - before.size(), before.size(), st.serialText);
  st.currentQso.sent = contest::padToColumn(sent, contest::kRecord.sent);
}

// A log that changed and still holds every record this run wrote, and whose
// last line is whole, is locked when it is another file (renamed over the
// old one) and read as at a resume; `notice` says what changed. False, with
// the commit refused, where another logger holds it.
bool followChangedLog(units::Console& con, LoggerState& st, const units::FileState& now,
                      std::string& notice) {
  const bool replaced = now.identity != st.logMark->identity;
  if (replaced && !contest::lockLog(st.logFileName, st.locks)) {
    refuseCommit(con, st, screenText(kLogHeldElsewhere));
    return false;
  }
  const int before = st.stationData.entryCounter - 1;
  // Read into copies: a failure halfway leaves the run's own state whole.
  contest::StationData stationData;
  contest::LogTable table{st.logTable.capacity, {}};
  contest::resumeContestFiles(st.stationFileName, st.logFileName, stationData, table);
  st.stationData = stationData;
  st.logTable = std::move(table);
  st.logMark = units::fileState(st.logFileName);
  if (!st.currentQso.call.empty()) st.currentQso.duplicate = callIsLogged(st, st.currentQso.call);
  renumberSentReport(st);
  const int records = st.stationData.entryCounter - 1;
  notice = logReadAgain(replaced, records, before);
  return true;
}

// The log as this run last left it takes the record at once. One changed
// since is never followed blindly: one that no longer holds every record this
// run counts (an older copy renamed over it, a cut in place), or that ends
// inside a line, is not written to and the commit is refused with both
// counts; any other is followed. False when the commit was refused.
bool logReadyForRecord(units::Console& con, LoggerState& st, std::string& notice) {
  const std::optional<units::FileState> now = units::fileState(st.logFileName);
  if (!st.logMark) st.logMark = now;
  // A log that is gone is told by the append.
  if (!now || *now == *st.logMark) return true;
  try {
    const contest::LogShape shape = contest::inspectLog(st.logFileName);
    const auto counted = static_cast<std::size_t>(st.stationData.entryCounter - 1);
    if (shape.wholeRecords < counted) {
      refuseCommit(con, st, units::msgCp437(kLogCut, shape.wholeRecords, counted));
      return false;
    }
    if (shape.endsInFragment) {
      refuseCommit(con, st, screenText(kLogEndsInLine));
      return false;
    }
    return followChangedLog(con, st, *now, notice);
  } catch (const units::FatalError& e) {
    refuseCommit(con, st, notLogged(failureText(e)));
    return false;
  }
}

// The station file after the log: "" when it is written, else the notice
// that the contact is logged all the same and the file follows later.
std::string writeStationFileAfterLog(LoggerState& st) {
  try {
    contest::rewriteStationFile(st.stationFileName, st.stationData);
    st.stationFileBehind = false;
    return "";
  } catch (const units::FatalError& e) {
    st.stationFileBehind = true;
    return units::msgCp437(kLoggedStationBehind, failureText(e, false));
  }
}

int secondOfDay(const units::LocalTime& t) { return (t.hour * 60 + t.minute) * 60 + t.second; }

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
  showPrinterStop(con, st, *stop);
}

std::string buildLogRecord(const CurrentQso& qso, std::string_view rig) {
  return contest::joinRecord({qso.date, qso.time, qso.call, qso.sent, qso.received, qso.locator,
                              qso.pointsText, qso.duplicate, rig});
}

void commitQso(units::Console& con, LoggerState& st) {
  updateClock(con, st);
  // The printer may have been switched off while the item was typed.
  std::optional<units::PrinterStop> stop = units::takePrinterStop();
  if (stop) st.printerOn = false;
  if (st.currentQso.call.empty()) {
    // A notice about the call: the call typed next takes it away.
    showItemNotice(con, st, ItemKind::Call, screenText(kNoCall));
    units::risingSweep(con);
    finishRequest(con, st);
    return;
  }
  std::string changed;
  if (!logReadyForRecord(con, st, changed)) return;
  const long number = st.stationData.entryCounter;
  if (number < 1 || number > st.logTable.capacity ||
      static_cast<std::size_t>(number) > st.logTable.entries.size()) {
    refuseCommit(con, st, logFull(st.logTable.capacity));
    return;
  }
  const std::string record = buildLogRecord(st.currentQso, rigColumns(st));
  try {
    contest::appendLogRecord(st.logFileName, record);
  } catch (const units::FatalError& e) {
    // Nothing of the record stays in the log: the contact stays on the form for another F1.
    refuseCommit(con, st, notLogged(failureText(e)));
    return;
  }
  st.logMark = units::fileState(st.logFileName);
  st.logTable.entries[static_cast<std::size_t>(number - 1)] = record;
  if (contest::countsAsContact(record)) st.stationData.score += st.currentQso.points;
  ++st.stationData.entryCounter;
  const std::string behind = writeStationFileAfterLog(st);
  if (!behind.empty()) st.stationFileTriedAt = secondOfDay(con.now());
  echoOnPrinter(st, record, number);
  // The signal sounds once the contact is on disk: a signal or a closed
  // terminal during its 600 ms ends the program, never the contact.
  units::tripleBeep(con);
  clearContact(st.currentQso);
  buildSerialText(st);
  drawEntryForm(con, st);
  con.normalAttribute();
  con.highIntensity();
  con.moveCursor(kRecordColumn, kRecordRow);
  con.write(contest::withoutRigColumns(record));
  if (stop) showPrinterStop(con, st, *stop);
  // The most pressing notice is written last.
  for (const std::string& notice : {changed, behind}) {
    if (notice.empty()) continue;
    con.lowIntensity();
    showNotice(con, notice);
  }
  con.lowIntensity();
  finishRequest(con, st);
}

void retryStationFile(units::Console& con, LoggerState& st) {
  if (!st.stationFileBehind) return;
  const int now = secondOfDay(con.now());
  const int since = now - st.stationFileTriedAt;
  if (since >= 0 && since < kStationRetrySeconds) return;
  st.stationFileTriedAt = now;
  if (writeStationFileAfterLog(st).empty()) showNoticeAside(con, screenText(kStationCaughtUp));
}

void catchUpStationFile(LoggerState& st) {
  if (!st.stationFileBehind) return;
  try {
    contest::rewriteStationFile(st.stationFileName, st.stationData);
    st.stationFileBehind = false;
  } catch (const units::FatalError& e) {
    throw units::FatalError(units::msgCp437(kStationLeftBehind, e.what()));
  }
}

}  // namespace logger
