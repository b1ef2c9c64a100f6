// Helpers for the exporter's tests: a temporary folder with the configuration
// folder inside it, contests written as the logger leaves them (by the one
// contest writer), and the built exporter run by the one program runner.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/contest_writer.h"
#include "tests/support/edi_reader.h"
#include "tests/support/english_messages.h"
#include "tests/support/record.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vterm_pty.h"
#include "units/text/cp437.h"

namespace exporter::testing {

namespace fs = std::filesystem;

using test_support::readFile;
using test_support::writeFile;

using test_support::contestPoints;
using test_support::crlfLines;
using test_support::EdiFile;
using test_support::kRegOneTestKeys;
using test_support::readEdi;
using test_support::region1Km;
using test_support::region1Points;

// A small country file, CP437.
inline const std::vector<std::string> kCountries = {
    "Deutschland", "2", "DA DB DC DD DE DF DG DH DI DJ DK DL DM DN DO DP DQ DR ",
    "Österreich",  "2", "OE ",
    "Schweiz",     "3", "HB1 HB2 HB3 HB4 HB5 HB6 HB7 HB8 HB9 ",
    "Tschechien",  "2", "OK OL ",
    "Polen",       "2", "SN SO SP SQ SR ",
    "Italien",     "1", "I ",
};

inline std::vector<std::string> countryLines() {
  std::vector<std::string> lines;
  lines.reserve(kCountries.size());
  for (const std::string& line : kCountries) lines.push_back(units::utf8ToCp437(line));
  return lines;
}

// A record of the logger: serial `serial` in the sent report.
inline std::string qso(const std::string& time, const std::string& call, const std::string& received,
                       const std::string& locator, const std::string& points, int serial,
                       bool duplicate = false, const std::string& date = "15.06.2024",
                       const std::string& rst = "59") {
  std::string number = std::to_string(serial);
  if (serial < 100) number.insert(0, serial < 10 ? "00" : "0");
  return test_support::record({.date = date,
                               .time = time,
                               .call = call,
                               .sent = rst + number,
                               .received = received,
                               .locator = locator,
                               .points = points,
                               .duplicate = duplicate});
}

using Outcome = test_support::PipedResult;

// The environment of a run in English and in German.
inline const test_support::Env& kEnglish = test_support::kEnglishEnv;
inline const test_support::Env& kGerman = test_support::kGermanEnv;

class ExporterFolder : public ::testing::Test {
 protected:
  test_support::ScratchDir scratch{"exporter"};
  const fs::path& dir = scratch.path();

  void SetUp() override { writeFile(dir / "laender.dat", crlfLines(countryLines())); }

  // The contest as the logger leaves it: lower-case names, CR LF.
  void writeContest(const std::string& name, const std::vector<std::string>& records, long score = 0,
                    const std::string& call = "DK0TV", const std::string& locator = "JO62QM") {
    test_support::writeContest(dir, name, {.ownLocator = locator, .ownCall = call, .group = "B"}, records,
                               score);
  }

  // The header file in the folder's own configuration folder.
  fs::path headerPath() const { return dir / "config" / "tarvik" / "edi-header"; }
  void writeHeader(const std::string& text) {
    fs::create_directories(headerPath().parent_path());
    writeFile(headerPath(), text);
  }

  // The built exporter (or `program`, a link to it) with the words of `args`
  // (split as a shell splits them) in the folder, its configuration folder
  // inside it.
  Outcome run(const std::string& args, const test_support::Env& settings = {},
              const std::string& program = TARVIK_EXPORTER) {
    test_support::SpawnOptions options;
    options.argv = {"/bin/sh", "-c", "exec \"$0\" " + args, program};
    options.env = {{"XDG_CONFIG_HOME", (dir / "config").string()}, {"SOURCE_DATE_EPOCH", "1718460000"}};
    options.env.insert(options.env.end(), settings.begin(), settings.end());
    options.workDir = dir.string();
    options.term = "";
    return test_support::runPiped(options, std::chrono::seconds(30));
  }
};

}  // namespace exporter::testing
