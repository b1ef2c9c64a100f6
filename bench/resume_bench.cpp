// The start of the logger on a contest of 5,000 contacts, from the title
// screen to the entry form, in process on the headless console: logger::runLogger
// runs the title screen, the opening effect, the resume in the dialog (the log
// read into the table) and draws the form; the first idle wait at the form
// ends the script. The headless console counts the pauses of the effects
// without sleeping, so the time measured is what the start costs beyond them;
// the pauses are reported on their own.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_report.h"
#include "generated_contest.h"
#include "logger/logger.h"
#include "units/console/headless_backend.h"
#include "units/console/screen_unit.h"

namespace {

long gPausedMs = -1;

bool showsForm(const units::Console& con) {
  for (int row = 1; row <= units::kRows; ++row) {
    if (con.rowText(row).find("Eingabe : ") != std::string::npos) return true;
  }
  return false;
}

void BM_ResumeToForm(benchmark::State& state) {
  test_support::ScratchDir folder("bench");
  const std::string contest = folder.file("juni");
  bench::writeGeneratedContest(contest, bench::kFullLog);
  for ([[maybe_unused]] auto _ : state) {
    auto backend = std::make_unique<units::HeadlessBackend>();
    auto con = std::make_unique<units::Console>(*backend);
    auto st = std::make_unique<logger::LoggerState>();
    units::ScreenGuard screen = units::startScreenUnit(*con);
    st->commandLineName = contest;
    backend->pushText(" nn");  // the title key, no printer, no universal time
    backend->setIdlePolls(0);
    try {
      logger::runLogger(*con, *st);
    } catch (const units::ScriptExhausted&) {
      // the first idle wait at the form: the start is over
    }
    state.PauseTiming();
    if (!showsForm(*con) || st->stationData.entryCounter != bench::kFullLog + 1) {
      state.SkipWithError("the start did not reach the form of the resumed contest");
    }
    gPausedMs = backend->pausedMs();
    st.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_ResumeToForm)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::reportingErrors([&] {
    bench::KeepingReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter)) return 1;
    const double ms = reporter.seconds("BM_ResumeToForm") * 1e3;
    bench::printFigure("resume of a 5,000-record log, start to form beyond the fixed pauses", ms, "ms",
                       "< 20 ms", ms < 20.0);
    std::printf("  fixed pauses of the effects on that way (HeadlessBackend::pausedMs, not slept): %ld ms\n",
                gPausedMs);
    return 0;
  });
}
