// The evaluator's program-wide state for one run, owned by main and passed by
// reference. Texts are CP437. Counters are 64-bit so that no log, however
// long, can make a count or a sum wrap.
#pragma once

#include <cstdint>
#include <string>

#include "contest/big_squares.h"
#include "contest/country_table.h"
#include "contest/station_file.h"

namespace evaluator {

struct EvaluationTotals {
  std::int64_t totalPoints = 0;      // points of every line whose points convert
  std::int64_t lineCount = 0;        // log lines after the title line
  std::int64_t unassignedCount = 0;  // lines whose points do not convert
  std::int64_t maxPoints = 0;        // largest points value; never below 0
};

struct EvaluatorState {
  std::string fileName;  // the contest name as typed, upper-cased, at most 40
  std::string logFileName;
  std::string stationFileName;
  contest::StationData stationData;  // the texts only, at contest::kEvaluatorTextLengths
  bool toPrinter = false;
  // Why the printer asked for was not ready ("Drucker nicht bereit: ..."),
  // shown again above the report on a terminal; empty when it was not asked
  // or gave no reason.
  std::string printerNotice;
  EvaluationTotals totals;
  std::int64_t pageNumber = 1;
  std::int64_t nextPageBreak = 50;
  contest::CountryTable countryTable;
  std::int64_t countriesWorked = 0;
  contest::BigSquareTable bigSquareTable;
  std::int64_t bigSquareCount = 0;
  // An installed evaluator's data folder (empty in a build folder), and the
  // country file taken from it when the current folder has none.
  std::string installedDataDir;
  std::string installedCountryFile;
  // The data folder the program is to be installed with, named when the
  // country file cannot be opened.
  std::string installDataDir;
};

}  // namespace evaluator
