// Runs the registered Google Benchmarks with the usual console table and keeps
// each result, so that a benchmark's main can print its figure next to its aim
// after the table.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

class KeepingReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a captured table stays plain text.
  KeepingReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) == 1 ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      seconds_[run.benchmark_name()].push_back(run.real_accumulated_time /
                                               static_cast<double>(run.iterations));
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Wall-clock seconds per iteration of the benchmark `name` (as the table
  // names it), the median over its repetitions.
  double seconds(const std::string& name) const {
    auto it = seconds_.find(name);
    if (it == seconds_.end()) throw std::runtime_error("no result for " + name);
    std::vector<double> runs = it->second;
    std::sort(runs.begin(), runs.end());
    const std::size_t mid = runs.size() / 2;
    return runs.size() % 2 == 1 ? runs[mid] : (runs[mid - 1] + runs[mid]) / 2;
  }

 private:
  std::map<std::string, std::vector<double>> seconds_;
};

// Runs what the command line selects, with `defaults` placed before its
// arguments so that the command line can override them; false when the
// arguments were wrong.
inline bool runBenchmarks(int argc, char** argv, KeepingReporter& reporter,
                          std::vector<std::string> defaults = {}) {
  std::vector<char*> args{argv[0]};
  for (std::string& flag : defaults) args.push_back(flag.data());
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return false;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return true;
}

// The optimisation of this build; the logger's code is built alike.
inline const char* buildNote() {
#ifdef __OPTIMIZE__
  return "optimised build";
#else
  return "unoptimised build (-O0, as make bench builds it)";
#endif
}

inline void printFigure(const char* what, double value, const char* unit, const char* aim, bool met) {
  std::printf("%s: %.3f %s  [aim %s: %s]  (%s)\n", what, value, unit, aim, met ? "met" : "MISSED",
              buildNote());
}

// A benchmark's main: an error it throws ends it with the message on stderr
// and status 1.
template <class Body>
int reportingErrors(Body body) {
  try {
    return body();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

}  // namespace bench
