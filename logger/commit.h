// The commit of a contact: stamped, beeped, scored, logged durably, echoed on
// the printer, and the form redrawn with the record on top.
#pragma once

#include <string>
#include <string_view>

#include "logger/logger_state.h"
#include "units/console/console.h"

namespace logger {

// The log record of the contact being entered, as it goes into the log, with
// the rig's columns `rig` (contest::rigText) where a rig gave them.
std::string buildLogRecord(const CurrentQso& qso, std::string_view rig = {});

// F1. The record reaches the log (synced) before the station file is replaced,
// so a commit cut short loses nothing: the next start takes the record in.
// The triple beep sounds after both writes, so a signal that ends the program
// during it leaves the contact on disk.
// The echo is handed to the printer's thread: the commit never waits for the
// printer.
// A failed write never ends the logger. When nothing reached the log the
// contact stays on the form and the message row says why ("nicht geloggt:
// ..."); F1 tries again. When only the station file failed, the contact is
// logged, the message row says so, and the file is written again at the next
// commit, by retryStationFile or at the end. A log that changed since this
// run's last write is read first: one that holds fewer of the records this
// run counts, or ends inside a line, refuses the commit.
void commitQso(units::Console& con, LoggerState& st);

// From the idle loop: a station file that lags behind the log is written
// again every few seconds until it succeeds, which the message row tells.
void retryStationFile(units::Console& con, LoggerState& st);

// At the end: the last try for a station file that lags behind; FatalError
// when it fails, which says that the log holds every contact.
void catchUpStationFile(LoggerState& st);

// Takes the printer thread's own switching off: printing is off and the
// form's printer notice goes, as when the printer is not on line; a failure
// is told in the message row with its reason. The contest goes on.
void notePrinterStop(units::Console& con, LoggerState& st);

}  // namespace logger
