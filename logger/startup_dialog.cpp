#include "logger/startup_dialog.h"

#include <algorithm>

#include "contest/contest_files.h"
#include "contest/locator.h"
#include "contest/number_rule.h"
#include "logger/clock.h"
#include "logger/entry_form.h"
#include "logger/input_line.h"
#include "logger/messages.h"
#include "units/console/line_editor.h"
#include "units/console/screen_unit.h"
#include "units/console/terminal_caps.h"
#include "units/files/file_io.h"
#include "units/files/temp_names.h"
#include "units/printer/printer.h"
#include "units/text/command_line.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"
#include "units/text/upper_case.h"

namespace logger {
namespace {

std::string cut(std::string text, std::size_t max) {
  if (text.size() > max) text.resize(max);
  return text;
}

// Asks one value of the station with the line editor.
std::string askValue(units::Console& con, const char* prompt, std::size_t max) {
  con.write(screenText(prompt));
  return cut(units::editLine(con, ""), max);
}

// A message of several lines, each ended.
void writeLines(units::Console& con, const std::string& text) {
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    con.writeLine(text.substr(at, end - at));
  con.writeLine(text.substr(at));
}

// A log without its title line is read with its first line as contact 1;
// the records taken in beyond the station file's count.
void reportAdopted(units::Console& con, const contest::LogLoad& load) {
  if (load.untitled) con.writeLine(screenText(kNoTitleLine));
  if (load.adopted > 0) con.writeLine(adoptedContacts(load.adopted));
}

// What a resume corrected in the station file, in one line each.
void reportCorrections(units::Console& con, const contest::LogLoad& load, const contest::StationData& sd) {
  reportAdopted(con, load);
  if (load.missing > 0) con.writeLine(missingContacts(load.missing, sd.entryCounter));
  if (!sd.numbersRead) con.writeLine(screenText(kNumbersRecomputed));
}

// The warning for an own locator that is not two letters A-R, two digits and
// two letters A-X: every distance would be wrong.
void warnOnLocator(units::Console& con, const std::string& locator) {
  if (contest::isLocatorShape(locator)) return;
  con.writeLine(screenText(kInvalidOwnLocator));
}

// One key answers a question, folded to capitals (a-z). An extended key is
// no answer: both its halves are read here, so its scan code lands in no
// later answer or item.
int readAnswerKey(units::Console& con) {
  int key = con.readKey();
  if (key == 0) {
    con.readKey();
    return 0;
  }
  return units::upperCaseLetter(key);
}

// Whether an answer key is the language's "yes" (J in German).
bool isYes(int key) { return key == static_cast<unsigned char>(units::tr(kYesLetter)[0]); }

// A log that holds fewer contacts than the station file counts: both numbers,
// and the count is lowered only on "j".
bool askLowerCount(units::Console& con, const contest::LogLoad& load) {
  const int records = load.storedCount - load.missing;
  con.writeLine();
  con.writeLine(countedContacts(load.storedCount, records));
  units::setCursorShape(con, units::kCursorBlock);
  con.write(units::msgCp437(kAskLowerCount, records));
  const int key = readAnswerKey(con);
  units::setCursorShape(con, units::kCursorHidden);
  con.writeLine();
  return isYes(key);
}

void askPrinter(units::Console& con, LoggerState& st) {
  con.write(screenText(kAskPrinter));
  int key = readAnswerKey(con);
  con.normalAttribute();
  st.printerOn = false;
  units::setPrinterJobTitle("Logger " + st.contestName);
  // The printer's thread asks the printer; the form says it is looked for
  // until the answer comes.
  if (isYes(key)) requestPrinter(st, screenText(kPrinterIsOn));
}

void askUniversalTime(units::Console& con, LoggerState& st) {
  con.writeLine();
  con.write(screenText(kAskUniversalTime));
  st.convertToUtc = false;
  int key = readAnswerKey(con);
  if (isYes(key) || key == units::control::kEnter) st.convertToUtc = true;
  if (!st.convertToUtc) return;
  con.writeLine();
  std::int16_t offered = systemUtcOffsetHours(con.now());
  con.write(utcDifferencePrompt(offered));
  st.utcOffsetHours = utcOffsetFromText(cut(con.readLine(), 10), offered);
}

}  // namespace

std::string utcDifferencePrompt(int offeredHours) {
  std::string prompt = units::msgCp437(kAskUtcDifference, offeredHours);
  // The colon keeps its column however many characters the number has.
  constexpr std::size_t kColonColumn = 46;
  prompt.append(prompt.size() < kColonColumn ? kColonColumn - prompt.size() : 1, ' ');
  return prompt + ": ";
}

std::int16_t utcOffsetFromText(std::string_view typed, std::int16_t offeredHours) {
  contest::NumberConversion n = contest::convertNumber(typed);
  if (n.errorPosition == 1) return offeredHours;
  return static_cast<std::int16_t>(std::clamp<long>(n.value, -32768, 32767));
}

namespace {

// The name as given on the command line, read in the terminal's set.
std::string nameFromCommandLine(const LoggerState& st) {
  if (st.commandLineArgument.empty()) return st.commandLineName;
  const units::NameBytes set =
      !st.terminalIsUtf8 || st.terminalIsUtf8() ? units::NameBytes::Utf8 : units::NameBytes::Latin1;
  if (std::optional<std::string> name = units::nameFromBytes(st.commandLineArgument, set)) return *name;
  throw units::unreadableName(st.commandLineArgument, set);
}

// The name typed at the prompt, asked again while it is empty or too long
// for a contest name; nothing typed is cut.
std::string askContestName(units::Console& con) {
  for (;;) {
    units::setCursorShape(con, units::kCursorBlock);
    con.write(screenText(kAskContestName));
    std::string name = units::editLine(con, "");
    units::setCursorShape(con, units::kCursorHidden);
    if (!name.empty() && name.size() <= contest::kMaxContestName) return name;
    if (!name.empty()) {
      con.writeLine(units::msgCp437(kNameTooLong, contest::kMaxContestName));
    }
  }
}

}  // namespace

void openContest(LoggerState& st) {
  // The folder is proved writable first (its test file is one of this
  // process's own, so no other logger's file is touched), then the contest is
  // locked before anything is read.
  units::checkFolderWritable(contest::findContestFiles(st.contestName).stationFile);
  const contest::ContestFileNames names = contest::lockContest(st.contestName, st.locks);
  st.stationFileName = names.stationFile;
  st.logFileName = names.logFile;
  // What killed runs were writing when they ended goes: under the lock no
  // other logger writes these files.
  units::removeLeftoverTemps({st.stationFileName, st.logFileName});
}

void runStartupDialog(units::Console& con, LoggerState& st) {
  contest::allocateLogTable(st.logTable);
  st.stationData.score = 0;
  con.setWindow(kFormWindow);
  con.clearWindow();
  con.moveCursor(1, 2);
  st.contestName = nameFromCommandLine(st);
  if (st.contestName.empty()) st.contestName = askContestName(con);
  openContest(st);
  if (!st.locks.supported) {
    writeLines(con, screenText(kNoLocking));
  }
  if (units::canOpenForReading(st.stationFileName)) {
    resumeContest(con, st);
  } else {
    setUpNewContest(con, st);
  }
  st.logMark = units::fileState(st.logFileName);
  units::setCursorShape(con, units::kCursorBlock);
  con.highIntensity();
  con.writeLine();
  con.write(capacityLine(st.logTable.capacity));
  con.writeLine();
  con.writeLine();
  askPrinter(con, st);
  askUniversalTime(con, st);
  units::setCursorShape(con, units::kCursorHidden);
}

void setUpNewContest(units::Console& con, LoggerState& st) {
  constexpr contest::StationTextLengths lengths = contest::kLoggerTextLengths;
  st.stationData.entryCounter = 1;
  units::setCursorShape(con, units::kCursorBlock);
  st.stationData.ownLocator = units::upperCaseText(askValue(con, kAskOwnLocator, lengths.ownLocator));
  warnOnLocator(con, st.stationData.ownLocator);
  st.stationData.ownCall = units::upperCaseText(askValue(con, kAskOwnCall, lengths.ownCall));
  st.stationData.group = askValue(con, kAskGroup, lengths.group);
  units::setCursorShape(con, units::kCursorHidden);
  if (units::canOpenForReading(st.logFileName)) {
    // A log without its station file is never overwritten: its records are
    // taken over and the station file is written to match them.
    contest::LogLoad load =
        contest::adoptLogFile(st.stationFileName, st.logFileName, st.stationData, st.logTable);
    reportAdopted(con, load);
    return;
  }
  contest::createContestFiles(st.stationFileName, st.logFileName, st.stationData);
  // The contest's lock file is held: no other logger of ours can hold the log.
  contest::lockLog(st.logFileName, st.locks);
}

void resumeContest(units::Console& con, LoggerState& st) {
  contest::LogLoad load =
      contest::resumeContestFiles(st.stationFileName, st.logFileName, st.stationData, st.logTable,
                                  [&con](const contest::LogLoad& l) { return askLowerCount(con, l); });
  con.writeLine();
  con.writeLine("    " + load.titleLine);
  con.writeLine();
  con.writeLine();
  con.highIntensity();
  con.writeLine(units::msgCp437(kSummaryCall, st.stationData.ownCall));
  con.writeLine(units::msgCp437(kSummaryLocatorAndGroup, st.stationData.ownLocator, st.stationData.group));
  con.writeLine(units::msgCp437(kSummaryScore, st.stationData.score));
  warnOnLocator(con, st.stationData.ownLocator);
  reportCorrections(con, load, st.stationData);
  con.writeLine();
  con.lowIntensity();
}

}  // namespace logger
