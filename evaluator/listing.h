// The printed listing of the log: pages of 50 lines, each opened by a header
// with the station data and the page number, each full page closed by a
// subtotal and a form feed, later pages opened with the amount carried over,
// the last page closed by the end total. Everything goes to the printer unit
// (units/printer.h) as CP437 with CR LF; every line the listing prints is
// shifted by the left margin that the start of the listing sets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "evaluator/evaluator_state.h"

namespace evaluator {

inline constexpr std::int64_t kLinesPerPage = 50;

// One to five blanks, so that amounts from 0 to 99999 end in the same column.
std::string amountPad(std::int64_t totalPoints);

// The margin command (ESC 'l' 12) and the header of page 1.
void startListing(const EvaluatorState& st);

// Three blanks, then the log line as read.
void echoLogLine(std::string_view line);

// After the line whose number is nextPageBreak: the subtotal and the next
// page's header when printing; the page counters advance in any case.
void pageBreak(EvaluatorState& st);

// The closing rule, the end total and a form feed.
void endListing(const EvaluatorState& st);

void printPageHeader(const EvaluatorState& st);
void printSubtotal(const EvaluatorState& st);
void printEndTotal(const EvaluatorState& st);

}  // namespace evaluator
