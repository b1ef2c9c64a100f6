// Column positions below count before the margin: a log column c prints in
// column c + 3, under the column headings of the header. The labels of the
// amounts ("Übertrag: ", "Zwischensumme: ", "Endsumme: ") all end in column
// 64, in every language.
#include "evaluator/listing.h"

#include <algorithm>

#include "evaluator/messages.h"
#include "units/printer/printer.h"

namespace evaluator {
namespace {

const std::string kRuleLine = "   " + std::string(68, '-');

// The closing byte 12 is the margin width that belongs to ESC 'l', not a form feed, although
// kFormFeed has the same value.
constexpr std::string_view kMarginCommand =
    "\x1b"
    "l"
    "\x0c";
constexpr std::string_view kFormFeed = "\x0c";

// "Rapport" begins above the sent report; the amounts' labels and the blank
// behind them end in column 64.
constexpr std::size_t kReportsColumn = 44;
constexpr std::size_t kLabelEnd = 64;

// The label of an amount in CP437, its blank behind it, ending in kLabelEnd.
std::string amountLabel(const char* german) {
  const std::string label = units::msgCp437(german) + " ";
  return std::string(kLabelEnd - std::min(label.size(), kLabelEnd), ' ') + label;
}

}  // namespace

// Blanks and digits together fill six columns: 0 gets five blanks, 10000 gets one. From 100000 on
// the one blank stays and the amount grows to the right.
std::string amountPad(std::int64_t totalPoints) {
  if (totalPoints >= 10000) return " ";
  if (totalPoints >= 1000) return "  ";
  if (totalPoints >= 100) return "   ";
  if (totalPoints >= 10) return "    ";
  return "     ";
}

void startListing(const EvaluatorState& st) {
  units::printerWrite(kMarginCommand);
  printPageHeader(st);
}

void echoLogLine(std::string_view line) { units::printerWriteLine("   " + std::string(line)); }

void pageBreak(EvaluatorState& st) {
  if (st.toPrinter) printSubtotal(st);
  st.nextPageBreak += kLinesPerPage;
  ++st.pageNumber;
  if (st.toPrinter) printPageHeader(st);
}

void endListing(const EvaluatorState& st) { printEndTotal(st); }

void printPageHeader(const EvaluatorState& st) {
  const contest::StationData& sd = st.stationData;
  units::printerWriteLine(" ");
  units::printerWriteLine(" ");
  units::printerWriteLine(units::msgCp437(kPageStation, sd.ownCall, sd.ownLocator, sd.group, st.pageNumber));
  units::printerWriteLine(" ");
  units::printerWriteLine(" ");
  units::printerWriteLine(std::string(kReportsColumn - 1, ' ') + units::msgCp437(kReportsHeading));
  units::printerWriteLine(units::msgCp437(kColumnHeadings));
  units::printerWriteLine(kRuleLine);
  if (st.pageNumber == 1) {
    units::printerWriteLine(" ");
  } else {
    units::printerWriteLine(amountLabel(kCarriedOver) + amountPad(st.totals.totalPoints) +
                            std::to_string(st.totals.totalPoints));
  }
}

void printSubtotal(const EvaluatorState& st) {
  units::printerWriteLine(kRuleLine);
  units::printerWriteLine(amountLabel(kSubtotal) + amountPad(st.totals.totalPoints) +
                          std::to_string(st.totals.totalPoints));
  units::printerWriteLine(kFormFeed);
}

void printEndTotal(const EvaluatorState& st) {
  units::printerWriteLine(kRuleLine);
  units::printerWriteLine(amountLabel(kEndTotal) + std::to_string(st.totals.totalPoints));
  units::printerWriteLine(kFormFeed);
}

}  // namespace evaluator
