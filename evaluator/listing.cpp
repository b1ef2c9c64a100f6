// Column positions below count before the margin: a log column c prints in
// column c + 3, under the headings of line 7 of the header. The labels
// "Übertrag: ", "Zwischensumme: " and "Endsumme: " all end in column 64.
#include "evaluator/listing.h"

#include "units/printer/printer.h"
#include "units/text/cp437.h"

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
  units::printerWriteLine("   Call: " + sd.ownCall + "      Loc.: " + sd.ownLocator +
                          "         Wertungsgruppe: " + sd.group +
                          "         Seite: " + std::to_string(st.pageNumber));
  units::printerWriteLine(" ");
  units::printerWriteLine(" ");
  units::printerWriteLine(std::string(43, ' ') + "Rapport");
  units::printerWriteLine("   Datum       UTC     Call             geg.    erh.    Locator  Punkte");
  units::printerWriteLine(kRuleLine);
  // Page 1 has nothing to carry over; the blank line keeps its header at nine lines like the
  // others.
  if (st.pageNumber == 1) {
    units::printerWriteLine(" ");
  } else {
    units::printerWriteLine(std::string(54, ' ') + units::utf8ToCp437("Übertrag: ") +
                            amountPad(st.totals.totalPoints) + std::to_string(st.totals.totalPoints));
  }
}

void printSubtotal(const EvaluatorState& st) {
  units::printerWriteLine(kRuleLine);
  // 49 blanks and 15 label characters reach column 64, so a padded amount ends in column 70, under
  // the points.
  units::printerWriteLine(std::string(49, ' ') + "Zwischensumme: " + amountPad(st.totals.totalPoints) +
                          std::to_string(st.totals.totalPoints));
  units::printerWriteLine(kFormFeed);
}

void printEndTotal(const EvaluatorState& st) {
  units::printerWriteLine(kRuleLine);
  units::printerWriteLine(std::string(54, ' ') + "Endsumme: " + std::to_string(st.totals.totalPoints));
  units::printerWriteLine(kFormFeed);
}

}  // namespace evaluator
