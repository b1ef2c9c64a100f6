// The input of bench/evaluator_bench.sh: writes FOLDER/NAME.dat and
// FOLDER/NAME.log of a contest with COUNT contacts, each record built by the
// one record builder: calls and locators from a few countries and squares in
// turn, a duplicate now and then, every 97th contact without points.
// Usage: evaluator_bench_input FOLDER NAME COUNT
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "contest/contest_files.h"
#include "contest/station_file.h"
#include "tests/support/record.h"

namespace {

const char* const kCalls[] = {"DL1ABC", "DK2XY",  "OK1KPA", "SP3XYZ", "OE3XMA", "HB9XC", "OZ1FDH",
                              "I4XCC",  "HA5KDQ", "G4ASR",  "PA3CEG", "ON4ZZ",  "LY2WN", "SM7GVF"};
const char* const kLocators[] = {"JO62RN", "JO70FD", "JO82KJ", "JN88EF", "JN47PG", "JO55US", "JN54PD",
                                 "JN97LN", "JO01EX", "JO22MT", "JO20AA", "KO24PR", "JO65MJ", "JO50WS"};
constexpr int kKinds = 14;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "Aufruf: evaluator_bench_input ORDNER NAME ANZAHL\n");
    return 1;
  }
  const std::string contest = std::string(argv[1]) + "/" + argv[2];
  const int count = std::atoi(argv[3]);
  std::ofstream log(contest + ".log", std::ios::binary);
  log << contest::kTitleLine << "\r\n";
  for (int i = 1; i <= count; ++i) {
    char sent[16];
    std::snprintf(sent, sizeof sent, "59%03d", i % 1000);
    log << test_support::record({.call = kCalls[i % kKinds],
                                 .sent = sent,
                                 .received = "59011",
                                 .locator = kLocators[(i * 3) % kKinds],
                                 .points = i % 97 == 0 ? "" : std::to_string((i * 37) % 900 + 1),
                                 .duplicate = i % 50 == 0})
        << "\r\n";
  }
  contest::StationData own;
  own.ownLocator = "JO62QM";
  own.ownCall = "DK0TV";
  own.group = "B";
  std::ofstream station(contest + ".dat", std::ios::binary);
  station << contest::stationFileText(std::to_string(count), "0", own);
  if (!log.flush() || !station.flush()) {
    std::fprintf(stderr, "evaluator_bench_input: %s kann nicht geschrieben werden\n", contest.c_str());
    return 1;
  }
  return 0;
}
