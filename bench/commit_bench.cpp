// The commit of a contact, logger::commitQso on the headless console (the
// 600 ms signal is given to a log of signals, which sounds none), against
// the floor on the same disk:
// one durable append and one atomic replace of files of the same sizes in
// plain system calls (open, write, fsync, close; open, write, fsync, close,
// rename, fsync of the folder). Both run in scratch folders under /tmp.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "bench_report.h"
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

// A new contest on its files, the form drawn and a contact typed, as the main
// loop leaves it before F1.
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
  for (const char* item : {"DL1ABC", "59", "59012", "JN58TD"}) {
    st.inputLine = item;
    logger::classifyItem(con, st);
  }
}

void BM_CommitQso(benchmark::State& state) {
  test_support::ScratchDir folder("bench");
  units::HeadlessBackend backend;
  units::Console con(backend);
  test_support::SignalLog tones;
  con.setToneOutput(&tones);
  auto st = std::make_unique<logger::LoggerState>();
  startContest(con, *st, folder);
  for ([[maybe_unused]] auto _ : state) {
    if (st->stationData.entryCounter >= st->logTable.capacity) {
      state.PauseTiming();
      startContest(con, *st, folder);
      state.ResumeTiming();
    }
    st->commitRequested = true;
    logger::commitQso(con, *st);
  }
  state.counters["signal_ms"] =
      static_cast<double>(tones.playedMs()) / static_cast<double>(state.iterations());
}

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("floor: ") + what + " failed");
}

void writeSynced(int fd, const std::string& bytes) {
  check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "write");
  check(::fsync(fd) == 0, "fsync");
  check(::close(fd) == 0, "close");
}

void BM_FloorAppendAndReplace(benchmark::State& state) {
  test_support::ScratchDir folder("bench");
  const std::string log = folder.file("floor.log"), station = folder.file("floor.dat");
  const std::string temp = station + ".tmp", dir = folder.file("");
  const std::string record = bench::generatedRecord(1) + "\r\n";
  const std::string stationBytes =
      test_support::stationFile({.ownLocator = "JO62QM", .ownCall = "DL1XYZ", .group = "A"}, 1, 502);
  writeSynced(::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), "Tarvik\r\n");
  for ([[maybe_unused]] auto _ : state) {
    writeSynced(::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC), record);
    writeSynced(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), stationBytes);
    check(::rename(temp.c_str(), station.c_str()) == 0, "rename");
    int folderFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check(folderFd >= 0 && ::fsync(folderFd) == 0 && ::close(folderFd) == 0, "fsync of the folder");
  }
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
