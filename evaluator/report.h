// The summary report: totals, scored contacts, serial numbers not given out,
// the longest contact, points per contact, the big squares (listed only on the
// printer) and the countries worked. It goes to a ReportChannel, the printer
// or the console, one line at a time.
#pragma once

#include <cstdint>
#include <string_view>

#include "evaluator/evaluator_state.h"
#include "evaluator/line_console.h"

namespace evaluator {

// Where the report goes; each call writes one line and its line end.
class ReportChannel {
 public:
  virtual ~ReportChannel() = default;
  virtual void writeLine(std::string_view cp437) = 0;
};

// The printer unit, lines ending in CR LF.
class PrinterChannel : public ReportChannel {
 public:
  void writeLine(std::string_view cp437) override;
};

// Standard output through the line console.
class ConsoleChannel : public ReportChannel {
 public:
  explicit ConsoleChannel(LineConsole& con) : con_(con) {}
  void writeLine(std::string_view cp437) override { con_.writeLine(cp437); }

 private:
  LineConsole& con_;
};

// totalPoints / scored contacts, rounded to the nearest whole number, a half
// to the even one; 0 when no contact scored.
std::int64_t pointsPerQso(const EvaluationTotals& totals);

// Writes the report; orders the big squares and counts bigSquareCount and
// countriesWorked on the way. On the printer it ends with a form feed.
void printSummary(EvaluatorState& st, ReportChannel& channel);

}  // namespace evaluator
