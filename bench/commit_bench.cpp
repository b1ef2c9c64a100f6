// The commit of a contact, logger::commitQso on the headless console (the
// 600 ms signal is given to a log of signals, which sounds none), against
// the floor on the same disk (disk_floor.h). Both run in scratch folders
// under /tmp.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_report.h"
#include "disk_floor.h"
#include "generated_contest.h"
#include "logger/classify.h"
#include "logger/clock.h"
#include "logger/commit.h"
#include "logger/entry_form.h"
#include "logger/locator.h"
#include "tests/support/contest_writer.h"
#include "tests/support/signal_log.h"
#include "units/console/headless_backend.h"

namespace {

constexpr double kAimRatio = 1.3;
constexpr int kRepetitions = 5;

// A contact typed as the main loop leaves it before F1; a call of its own
// for each `n` (up to 17,576), so the duplicate check draws nothing.
void typeContact(units::Console& con, logger::LoggerState& st, long n) {
  const std::string call = {'D',
                            'L',
                            '1',
                            static_cast<char>('A' + n / 676 % 26),
                            static_cast<char>('A' + n / 26 % 26),
                            static_cast<char>('A' + n % 26)};
  for (const std::string& item : {call, std::string("59"), std::string("59012"), std::string("JN58TD")}) {
    st.inputLine = item;
    logger::classifyItem(con, st);
  }
}

// A new contest on its files and the form drawn.
void startContest(units::Console& con, logger::LoggerState& st, const test_support::ScratchDir& folder) {
  std::filesystem::remove(folder.file("juni.dat"));
  std::filesystem::remove(folder.file("juni.log"));
  st = logger::LoggerState{};
  st.stationFileName = folder.file("juni.dat");
  st.logFileName = folder.file("juni.log");
  st.stationData.ownLocator = "JO62QM";
  st.stationData.ownCall = "DL1XYZ";
  st.stationData.group = "A";
  contest::createContestFiles(st.stationFileName, st.logFileName, st.stationData);
  contest::allocateLogTable(st.logTable, 100ull * bench::kFullLog);
  contest::Position own = contest::locatorToPosition(st.stationData.ownLocator);
  st.ownLongitude = own.longitude;
  st.ownLatitude = own.latitude;
  logger::buildSerialText(st);
  logger::drawEntryForm(con, st);
}

void BM_CommitQso(benchmark::State& state) {
  test_support::ScratchDir folder("bench");
  units::HeadlessBackend backend;
  units::Console con(backend);
  test_support::SignalLog tones;
  con.setToneOutput(&tones);
  auto st = std::make_unique<logger::LoggerState>();
  startContest(con, *st, folder);
  long commitSignalMs = 0;
  for ([[maybe_unused]] auto _ : state) {
    // The contact is typed again for every commit, which empties it.
    state.PauseTiming();
    if (st->stationData.entryCounter >= st->logTable.capacity) startContest(con, *st, folder);
    typeContact(con, *st, st->stationData.entryCounter);
    const long before = tones.playedMs();
    state.ResumeTiming();
    st->commitRequested = true;
    logger::commitQso(con, *st);
    commitSignalMs += tones.playedMs() - before;
  }
  if (st->stationData.entryCounter < 2) state.SkipWithError("nothing was logged");
  state.counters["signal_ms"] = static_cast<double>(commitSignalMs) / static_cast<double>(state.iterations());
}

void BM_FloorAppendAndReplace(benchmark::State& state) {
  bench::DiskFloor floor;
  for ([[maybe_unused]] auto _ : state) floor.commitOnce();
}

BENCHMARK(BM_CommitQso)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_FloorAppendAndReplace)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
  return bench::reportingErrors([&] {
    bench::KeepingReporter reporter;
    // Repetitions of the two in random turns, so that a slow spell of the disk
    // falls on both alike.
    if (!bench::runBenchmarks(argc, argv, reporter, {"--benchmark_enable_random_interleaving=true"}))
      return 1;
    const double commit = reporter.seconds("BM_CommitQso/repeats:5/real_time");
    const double floor = reporter.seconds("BM_FloorAppendAndReplace/repeats:5/real_time");
    const double ratio = commit / floor;
    std::printf("commit %.3f ms, floor %.3f ms on the same disk (medians of %d runs)\n", commit * 1e3,
                floor * 1e3, kRepetitions);
    bench::printFigure("commit time without the 600 ms signal, ratio to the floor", ratio, "x", "<= 1.3x",
                       ratio <= kAimRatio);
    return 0;
  });
}
