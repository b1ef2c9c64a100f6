// logger::checkDuplicate over a full log of 5,000 contacts on the headless
// console: a callsign that is not in the log (every record compared, the
// figure), and one that matches the last record (the record shown and the
// sweep played; its pauses are counted by the headless console, not slept).
#include <benchmark/benchmark.h>

#include "bench_report.h"
#include "generated_contest.h"
#include "logger/duplicate_check.h"
#include "units/console/headless_backend.h"

namespace {

void checkCall(benchmark::State& state, const std::string& call) {
  units::HeadlessBackend backend;
  units::Console con(backend);
  logger::LoggerState st;
  bench::fillGeneratedState(st, bench::kFullLog);
  st.currentQso.call = call;
  for ([[maybe_unused]] auto _ : state) {
    logger::checkDuplicate(con, st);
    benchmark::DoNotOptimize(st.currentQso.duplicate);
  }
  if (st.currentQso.duplicate != (call != "DL9ZZZ")) state.SkipWithError("unexpected duplicate verdict");
}

// DL with an odd digit is never generated.
void BM_DuplicateCheckMiss(benchmark::State& state) { checkCall(state, "DL9ZZZ"); }
void BM_DuplicateCheckHitLast(benchmark::State& state) {
  checkCall(state, bench::generatedCall(bench::kFullLog) + "/P");
}

BENCHMARK(BM_DuplicateCheckMiss)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DuplicateCheckHitLast)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::reportingErrors([&] {
    bench::KeepingReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter)) return 1;
    const double us = reporter.seconds("BM_DuplicateCheckMiss") * 1e6;
    bench::printFigure("checkDuplicate over a full 5,000-record log (no match)", us, "us", "< 100 us",
                       us < 100.0);
    return 0;
  });
}
