// The run keeps the questions first: until the loop starts, nothing but the
// two prompts is written, so a failure to find a file shows only its message.
#include "evaluator/evaluator.h"

#include "contest/contest_files.h"
#include "contest/log_record.h"
#include "contest/station_file.h"
#include "evaluator/listing.h"
#include "evaluator/messages.h"
#include "units/files/case_insensitive_path.h"
#include "units/files/installed_data.h"
#include "units/printer/printer.h"
#include "units/text/command_line.h"
#include "units/text/fatal_error.h"
#include "units/text/upper_case.h"

namespace evaluator {
namespace {

// Lines between two looks at a pending Ctrl+C in a long log.
constexpr std::int64_t kInterruptInterval = 4096;

// A terminal is cleared; elsewhere a line end ends the unanswered prompt.
void clearScreen(LineConsole& con) {
  if (con.placesCursor()) {
    con.clearScreen();
  } else {
    con.writeLine("");
  }
}

std::string askContestName(LineConsole& con) {
  // The colours first, so that the clearing paints their background.
  con.setTextColour(units::DosColour::Yellow);
  con.clearScreen();
  con.writeLine("");
  con.writeLine("");
  con.write(units::msgCp437(kAskName));
  const std::string bytes = con.readLine();
  // Typed on a terminal, the name and its Enter were echoed; from a pipe they
  // were not, and the next prompt must still start on a line of its own.
  if (!con.inputIsTerminal()) con.writeLine("");
  // Every character is kept: a name that would lose one, or is longer than a
  // contest name may be, is refused rather than cut.
  std::optional<std::string> name = units::nameFromBytes(bytes, con.inputBytes());
  if (!name) throw units::unreadableName(bytes, con.inputBytes());
  contest::checkContestName(*name);
  return *name;
}

bool askForPrinter(LineConsole& con, EvaluatorState& st) {
  std::optional<char> key = con.askKey(units::msgCp437(kAskPrinter));
  const std::string_view yesKeys = units::tr(kYesKeys);
  bool yes = key && *key != '\0' && yesKeys.find(*key) != std::string_view::npos;
  if (!yes) return false;
  if (units::queryPrinterStatus(1) == "on line") return true;
  // A printer that cannot be asked says why; the report comes on the screen.
  const std::string reason = units::printerStatusReason();
  if (!reason.empty()) {
    st.printerNotice = units::msgCp437(kPrinterNotReady, reason);
    con.writeLine("");
    con.writeLine(st.printerNotice);
  }
  return false;
}

void countLine(EvaluatorState& st, const contest::LogLineFields& fields) {
  EvaluationTotals& t = st.totals;
  std::optional<long> points = contest::linePoints(fields);
  if (points) {
    t.totalPoints += *points;
  } else {
    ++t.unassignedCount;
  }
  std::int64_t value = points.value_or(0);
  if (t.maxPoints < value) t.maxPoints = value;
}

// The current folder's country file; where it has none, an installed
// evaluator takes the one it was installed with.
std::string countryFilePath(EvaluatorState& st) {
  st.installedCountryFile.clear();
  if (!st.installedDataDir.empty()) {
    st.installedCountryFile =
        units::installedCopyOf(contest::kCountryFileName, st.installedDataDir).value_or("");
  }
  return st.installedCountryFile.empty() ? std::string(contest::kCountryFileName) : st.installedCountryFile;
}

}  // namespace

void setContestName(EvaluatorState& st, const std::string& typedName) {
  st.fileName = units::upperCaseText(typedName);
  st.logFileName = st.fileName + ".LOG";
  st.stationFileName = st.fileName + ".DAT";
}

void readStationFile(EvaluatorState& st) {
  st.stationData = contest::readStationTexts(units::findPathIgnoringCase(st.stationFileName),
                                             contest::kEvaluatorTextLengths);
}

void evaluateLog(EvaluatorState& st, LineConsole& con, contest::LogReader& log, ReportChannel& channel) {
  clearScreen(con);
  // The clearing took the printer's notice: it stands above the report, where
  // the operator reads it (a pipe has it once, before).
  if (con.placesCursor() && !st.printerNotice.empty()) con.writeLine(st.printerNotice);
  st.totals = EvaluationTotals{};
  st.nextPageBreak = kLinesPerPage;
  if (st.toPrinter) startListing(st);
  std::string_view line;
  while (log.nextLine(line)) {
    ++st.totals.lineCount;
    if (st.totals.lineCount % kInterruptInterval == 0) LineConsole::interruptionPoint();
    if (st.toPrinter) echoLogLine(line);
    const contest::LogLineFields fields = contest::splitLogLine(line);
    countLine(st, fields);
    if (st.totals.lineCount == st.nextPageBreak) pageBreak(st);
    contest::tallyBigSquare(st.bigSquareTable, fields.locator);
    contest::tallyCountries(st.countryTable, fields.call);
  }
  if (st.toPrinter) endListing(st);
  printSummary(st, channel);
}

void runEvaluator(LineConsole& con, EvaluatorState& st) {
  st.toPrinter = false;
  setContestName(st, askContestName(con));
  st.totals.totalPoints = 0;
  st.pageNumber = 1;
  st.countriesWorked = 0;
  contest::clearBigSquares(st.bigSquareTable);
  try {
    contest::loadCountryTable(st.countryTable, countryFilePath(st));
  } catch (const units::FatalError& e) {
    throw units::FatalError(std::string(e.what()) + "\n" + contest::whereCountryFilesAre(st.installDataDir));
  }
  readStationFile(st);
  st.toPrinter = askForPrinter(con, st);

  PrinterChannel printer;
  ConsoleChannel console(con);
  units::setPrinterJobTitle(units::msgCp437(kJobTitle, st.fileName));
  if (st.toPrinter) units::openPrinter();
  contest::LogReader log(units::findPathIgnoringCase(st.logFileName));
  std::string_view title;
  log.nextLine(title);
  evaluateLog(st, con, log, st.toPrinter ? static_cast<ReportChannel&>(printer) : console);
  if (st.toPrinter) {
    // The printer is fed by its own thread; a failure there ends the run here.
    units::closePrinter();
    units::awaitPrinter();
  }
}

}  // namespace evaluator
