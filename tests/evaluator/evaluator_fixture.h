// Helpers for the evaluator's tests: log records built by the one record
// builder, contest files by the one contest writer, and a folder with a
// country file the built evaluator is run in.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/contest_writer.h"
#include "tests/support/record.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vterm_pty.h"
#include "units/text/cp437.h"

namespace evaluator::testing {

using test_support::crlfLines;

// A record as the logger writes it, with the given call, locator, points and
// serial number.
inline std::string record(const std::string& call, const std::string& locator, int points,
                          bool duplicate = false, int serial = 1) {
  return test_support::record({.date = "15.06.2024",
                               .time = "14:05",
                               .call = call,
                               .sent = "59" + std::to_string(1000 + serial).substr(1),
                               .received = "59011",
                               .locator = locator,
                               .points = std::to_string(points),
                               .duplicate = duplicate});
}

// The country file of the runs: eight countries.
inline const std::vector<std::string> kCountries = {
    "Deutschland", "2", "DA DB DC DD DE DF DG DH DI DJ DK DL DM DN DO DP DQ DR ",
    "Österreich",  "2", "OE ",
    "Schweiz",     "3", "HB1 HB2 HB3 HB4 HB5 HB6 HB7 HB8 HB9 ",
    "Tschechien",  "2", "OK OL ",
    "Polen",       "2", "SN SO SP SQ SR ",
    "Dänemark",    "2", "OU OV OZ ",
    "Italien",     "1", "I ",
    "Ungarn",      "2", "HA HG ",
};

using Outcome = test_support::PipedResult;

class EvaluatorRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> cp437;
    cp437.reserve(kCountries.size());
    for (const std::string& line : kCountries) cp437.push_back(units::utf8ToCp437(line));
    test_support::writeFile(dir / "laender.dat", crlfLines(cp437));
  }

  // The contest as the logger leaves it: lower-case names, CR LF.
  void writeContest(const std::vector<std::string>& records, const std::string& group = "B") {
    test_support::writeContest(dir.path(), "juni",
                               {.ownLocator = "JO62QM", .ownCall = "DK0TV", .group = group}, records);
  }

  // Runs the evaluator in the folder with `input` as its standard input and
  // the printer a file.
  Outcome run(const std::string& input, const test_support::Env& settings = {}) {
    test_support::SpawnOptions options;
    options.argv = {TARVIK_EVALUATOR};
    options.env = {{"TARVIK_PRINTER", "file:out.prn"}};
    options.env.insert(options.env.end(), settings.begin(), settings.end());
    options.workDir = dir.path().string();
    options.term = "";
    options.input = input;
    return test_support::runPiped(options, std::chrono::seconds(30));
  }

  std::string printed() const { return test_support::readFile(dir / "out.prn"); }

  test_support::ScratchDir dir{"evaluator"};
};

// A small contest: a record before any locator, a duplicate, a line whose
// points are no number, eight big squares and six countries.
inline std::vector<std::string> smallContest() {
  return {
      record("DL1ABC", "", 0).substr(0, 53),
      record("DK2XY", "JO62RN", 7, false, 2),
      record("OK1KPA", "JO70FD", 274, false, 3),
      record("SP3XYZ", "JO82KJ", 237, false, 4),
      record("DK2XY", "JO62RN", 7, true, 5),
      record("OE3XMA", "JN88EF", 522, false, 6),
      record("HB9XC", "JN47PG", 652, false, 7),
      record("OZ1FDH", "JO55US", 377, false, 8),
      record("I4XCC", "JN54PD", 943, false, 9).substr(0, 62) + "  9x3",
      record("HA5KDQ", "JN97LN", 705, false, 10),
      record("OK2KKW", "JN99AJ", 477, false, 11),
      record("DL7ACG", "JO62PL", 8, false, 12),
  };
}

}  // namespace evaluator::testing
