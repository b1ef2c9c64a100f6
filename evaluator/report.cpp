// The labels of the value rows are 26 characters long, so every value begins
// in column 27. Big squares stand seven and countries four to a line; a line
// of countries takes fewer where four long names would not fit the width.
#include "evaluator/report.h"

#include <cmath>
#include <string>

#include "evaluator/messages.h"
#include "units/printer/printer.h"

namespace evaluator {
namespace {

constexpr int kSquaresPerLine = 7;
constexpr int kCountriesPerLine = 4;
// The width a line of the report may take: the screen's 80 columns, or on the
// sheet the 83 after the listing's margin (three blanks and a log line of 80).
constexpr std::size_t kScreenColumns = 80;
constexpr std::size_t kSheetColumns = 83;
// Where the values of the report's rows begin.
constexpr std::size_t kValueColumn = 27;

std::string str(std::int64_t n) { return std::to_string(n); }

void writeValueRows(const EvaluatorState& st, ReportChannel& out) {
  const EvaluationTotals& t = st.totals;
  out.writeLine(units::msgCp437(kRowCall, st.stationData.ownCall));
  out.writeLine(units::msgCp437(kRowLocator, st.stationData.ownLocator));
  out.writeLine(units::msgCp437(kRowGroup, st.stationData.group));
  out.writeLine("");
  out.writeLine(totalPointsRow(t.totalPoints, t.lineCount - t.unassignedCount));
  out.writeLine(std::string(kValueColumn - 1, ' ') + unassignedRow(t.unassignedCount));
  out.writeLine(units::msgCp437(kRowLongest, t.maxPoints));
  out.writeLine(units::msgCp437(kRowPerQso, pointsPerQso(t)));
}

// Walks the used slots, counting them; lists them only when printing.
void writeBigSquares(EvaluatorState& st, ReportChannel& out) {
  std::string line;
  int onLine = 0;
  st.bigSquareCount = 0;
  for (int i = 1; i <= st.bigSquareTable.used; ++i) {
    const contest::BigSquareSlot& slot = st.bigSquareTable.slots[static_cast<std::size_t>(i - 1)];
    st.bigSquareCount = i;
    if (!st.toPrinter) continue;
    line += onLine == 0 ? "     " : ", ";
    line += slot.key + " " + str(slot.count) + "x";
    if (++onLine == kSquaresPerLine) {
      out.writeLine(line + " ");
      line.clear();
      onLine = 0;
    }
  }
  if (onLine > 0) out.writeLine(line);
}

// Each line ends in one blank; a name that fits no line with others stands alone.
void writeCountries(EvaluatorState& st, ReportChannel& out) {
  const std::size_t width = st.toPrinter ? kSheetColumns : kScreenColumns;
  std::string line;
  int onLine = 0;
  for (const contest::Country& country : st.countryTable.countries) {
    if (country.tally == 0) continue;
    if (onLine > 0 && line.size() + 2 + country.name.size() + 1 > width) {
      out.writeLine(line + " ");
      line.clear();
      onLine = 0;
    }
    line += onLine == 0 ? "    " : ", ";
    ++st.countriesWorked;
    line += country.name;
    if (++onLine == kCountriesPerLine) {
      out.writeLine(line + " ");
      line.clear();
      onLine = 0;
    }
  }
  if (onLine > 0) out.writeLine(line + " ");
}

}  // namespace

void PrinterChannel::writeLine(std::string_view cp437) { units::printerWriteLine(cp437); }

std::int64_t pointsPerQso(const EvaluationTotals& totals) {
  std::int64_t scored = totals.lineCount - totals.unassignedCount;
  if (scored == 0) return 0;
  // nearbyint rounds in the current mode, which is to nearest with ties to even.
  return static_cast<std::int64_t>(
      std::nearbyint(static_cast<double>(totals.totalPoints) / static_cast<double>(scored)));
}

void printSummary(EvaluatorState& st, ReportChannel& out) {
  out.writeLine("");
  out.writeLine("");
  out.writeLine(units::msgCp437(kReportTitle));
  out.writeLine("");
  out.writeLine(units::msgCp437(kReportContest, st.fileName));
  out.writeLine("");
  writeValueRows(st, out);
  contest::sortBigSquares(st.bigSquareTable);
  if (st.toPrinter) {
    out.writeLine("");
    out.writeLine("");
    out.writeLine(units::msgCp437(kSquaresHeading));
  }
  writeBigSquares(st, out);
  out.writeLine("");
  out.writeLine(units::msgCp437(kSquaresCount, st.bigSquareCount));
  out.writeLine(" ");
  out.writeLine(units::msgCp437(kCountriesHeading));
  writeCountries(st, out);
  out.writeLine(units::msgCp437(kCountriesCount, st.countriesWorked));
  out.writeLine("");
  if (st.toPrinter) units::printerWrite("\x0c");
}

}  // namespace evaluator
