// The evaluator's run, from the two questions to the closed report: load the
// countries, read the station file, ask about the printer, go once through
// the log, write the summary. Files are opened in the order "laender.dat",
// station file, output, log file; any failure throws FatalError.
#pragma once

#include <string>

#include "contest/log_reader.h"
#include "evaluator/evaluator_state.h"
#include "evaluator/line_console.h"
#include "evaluator/report.h"

namespace evaluator {

// Upper-cases the typed name (at most contest::kMaxContestName characters)
// and builds the two file names from it.
void setContestName(EvaluatorState& st, const std::string& typedName);

// Own locator (line 1), call (line 6) and group (line 7, first 4 characters)
// from the station file, found without regard to letter case.
void readStationFile(EvaluatorState& st);

// The loop over the log lines after the title line, the listing when
// printing, and the summary.
void evaluateLog(EvaluatorState& st, LineConsole& con, contest::LogReader& log, ReportChannel& channel);

// The whole run; the printer unit must have been started.
void runEvaluator(LineConsole& con, EvaluatorState& st);

}  // namespace evaluator
