// The run keeps the questions first: until the loop starts, nothing but the
// two prompts is written, so a failure to find a file shows only its message.
#include "evaluator/evaluator.h"

#include "evaluator/listing.h"
#include "evaluator/log_line.h"
#include "units/files/case_insensitive_path.h"
#include "units/files/file_io.h"
#include "units/files/installed_data.h"
#include "units/printer/printer.h"
#include "units/text/cp437.h"
#include "units/text/upper_case.h"

namespace evaluator {
namespace {

constexpr int kYellow = 14;
constexpr std::size_t kMaxLocator = 8, kMaxCall = 8, kMaxGroup = 4;
// Lines between two looks at a pending Ctrl+C in a long log.
constexpr std::int64_t kInterruptInterval = 4096;

std::string lineOr(const std::vector<std::string>& lines, std::size_t i, std::size_t maxLength) {
  return i < lines.size() ? lines[i].substr(0, maxLength) : std::string();
}

// A terminal is cleared; elsewhere a line end ends the unanswered prompt.
void clearScreen(LineConsole& con) {
  if (con.outputIsTerminal()) {
    con.clearScreen();
  } else {
    con.writeLine("");
  }
}

std::string askContestName(LineConsole& con) {
  con.clearScreen();
  con.setTextColour(kYellow);
  con.writeLine("");
  con.writeLine("");
  con.write("Name der Datei (ohne .EXT) : ");
  std::string name = con.readLine(kMaxFileNameLength);
  // Typed on a terminal, the name and its Enter were echoed; from a pipe they
  // were not, and the next prompt must still start on a line of its own.
  if (!con.inputIsTerminal()) con.writeLine("");
  return name;
}

bool askForPrinter(LineConsole& con) {
  con.write("Ausgabe auf Drucker? (j/N) ");
  std::optional<char> key = con.readKey();
  bool yes = key && (*key == 'j' || *key == 'J');
  return yes && units::queryPrinterStatus(1) == "on line";
}

void countLine(EvaluatorState& st, const LogLineFields& fields) {
  EvaluationTotals& t = st.totals;
  std::optional<long> points = pointsValue(fields.pointsText);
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
    st.installedCountryFile = units::installedCopyOf(kCountryFileName, st.installedDataDir).value_or("");
  }
  return st.installedCountryFile.empty() ? std::string(kCountryFileName) : st.installedCountryFile;
}

}  // namespace

void setContestName(EvaluatorState& st, const std::string& typedName) {
  st.fileName = units::upperCaseText(typedName.substr(0, kMaxFileNameLength));
  st.logFileName = (st.fileName + ".LOG").substr(0, kMaxFileNameLength);
  st.stationFileName = (st.fileName + ".DAT").substr(0, kMaxFileNameLength);
}

void readStationFile(EvaluatorState& st) {
  std::vector<std::string> lines = units::readLines(units::findPathIgnoringCase(st.stationFileName));
  // Lines 2 to 6 go into one text in turn, so line 6 is what remains.
  st.stationData.ownLocator = lineOr(lines, 0, kMaxLocator);
  st.stationData.ownCall = lineOr(lines, 5, kMaxCall);
  st.stationData.group = lineOr(lines, 6, kMaxGroup);
}

void evaluateLog(EvaluatorState& st, LineConsole& con, LogReader& log, ReportChannel& channel) {
  clearScreen(con);
  st.totals = EvaluationTotals{};
  st.nextPageBreak = kLinesPerPage;
  if (st.toPrinter) startListing(st);
  std::string_view line;
  LogLineFields fields;
  while (log.nextLine(line, kMaxLogLineLength)) {
    ++st.totals.lineCount;
    if (st.totals.lineCount % kInterruptInterval == 0) LineConsole::interruptionPoint();
    if (st.toPrinter) echoLogLine(line);
    splitLogLine(line, fields);
    countLine(st, fields);
    if (st.totals.lineCount == st.nextPageBreak) pageBreak(st);
    tallyBigSquare(st.bigSquareTable, fields.locator);
    tallyCountries(st.countryTable, fields.call);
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
  clearBigSquares(st.bigSquareTable);
  loadCountryTable(st.countryTable, countryFilePath(st));
  readStationFile(st);
  st.toPrinter = askForPrinter(con);

  PrinterChannel printer;
  ConsoleChannel console(con);
  if (st.toPrinter) units::openPrinter();
  LogReader log(units::findPathIgnoringCase(st.logFileName));
  std::string_view title;
  log.nextLine(title, kMaxLogLineLength);
  evaluateLog(st, con, log, st.toPrinter ? static_cast<ReportChannel&>(printer) : console);
  if (st.toPrinter) units::closePrinter();
}

}  // namespace evaluator
