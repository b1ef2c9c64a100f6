// F1 to the redrawn form: the built logger on a pty (pty_logger.h) commits a
// typed contact, its tones going to a WAV file; the time from writing F1 to
// the pty until the logged record has come back in the form's paint, against
// the disk's floor for one commit (disk_floor.h), the two taken in turn in
// the same run, medians compared. A second logger with a rig on a real
// rigctld commits the same contacts in turn with the first: its F1 against
// the first's.
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "bench/disk_floor.h"
#include "bench/pty_logger.h"
#include "tests/support/rigctld_daemon.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 31;  // at most 130: the calls stay apart
constexpr double kAimRatio = 3.0;
constexpr double kAimRigRatio = 1.2;  // as fast as without: within the noise of the medians
// A call of its own for round `i` (no duplicate, no sweep) that differs in
// every character from the one before, so the paint of the new record holds
// the whole call.
std::string callOf(int i) {
  const auto letter = [](int n) { return static_cast<char>('A' + n % 26); };
  return {i % 2 == 0 ? 'D' : 'O', i % 2 == 0 ? 'L' : 'K', static_cast<char>('0' + i % 10), letter(i),
          letter(i + 5),          letter(i + 11)};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <class Body>
double secondsOf(Body body) {
  const auto start = Clock::now();
  body();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Types one contact (call, report, received report, locator), waiting
// until the logger has shown it.
void typeContact(bench::PtyLogger& logger, const std::string& call) {
  std::string typed = call;
  std::transform(typed.begin(), typed.end(), typed.begin(), [](unsigned char c) { return std::tolower(c); });
  logger.send(typed + "\r59\r59012\rjn58td\r");
  logger.readUntil("502");  // the points of JN58TD from JO62QM
  logger.readUntilQuiet(50);
}

// A logger's F1 times and, in turn with them, the floor's.
struct F1Rounds {
  std::vector<double> f1, floors;
};

}  // namespace

int main() {
  return bench::reportingErrors([] {
    test_support::ScratchDir sound{"bench-tones"};
    // The same contacts committed by a logger without a rig and by one with a
    // rig on a real rigctld (hamlib's dummy), round by round in turn, so that
    // both meet the same load of the machine.
    test_support::RigctldDaemon rigctld(sound);
    if (!rigctld.start()) throw std::runtime_error("rigctld did not start: " + rigctld.log());
    bench::PtyLogger plain("juni", {{"TARVIK_SOUND", "wav:" + sound.file("tones.wav")}});
    bench::PtyLogger withRig(
        "juni", {{"TARVIK_SOUND", "wav:" + sound.file("rig.wav")}, {"TARVIK_RIG", rigctld.setting()}});
    bench::answerStartupDialog(plain);
    // The dummy's frequency on the form, with the first paint or soon after.
    std::string shown = bench::answerStartupDialog(withRig);
    shown += withRig.readUntilQuiet(1500);
    if (shown.find("145.000,0") == std::string::npos)
      throw std::runtime_error("the rig's frequency did not show on the form");
    bench::DiskFloor floor;
    F1Rounds without, with;
    for (int i = 0; i < kRounds; ++i) {
      const std::string call = callOf(i);
      // Each first in every other round, so that neither gains by its place.
      const std::pair<bench::PtyLogger*, F1Rounds*> first{&plain, &without}, second{&withRig, &with};
      for (const auto& turn : i % 2 == 0 ? std::array{first, second} : std::array{second, first}) {
        bench::PtyLogger& logger = *turn.first;
        typeContact(logger, call);
        turn.second->f1.push_back(secondsOf([&] {
          logger.send("\x1bOP");
          logger.readUntil(call);
        }));
        turn.second->floors.push_back(secondsOf([&] { floor.commitOnce(); }));
        logger.readUntilQuiet(50);
      }
    }
    const double f1Median = median(without.f1), floorMedian = median(without.floors);
    std::printf(
        "F1 to form %.3f ms (fastest %.3f, slowest %.3f), floor %.3f ms on the same disk (medians of %d)\n",
        f1Median * 1e3, *std::min_element(without.f1.begin(), without.f1.end()) * 1e3,
        *std::max_element(without.f1.begin(), without.f1.end()) * 1e3, floorMedian * 1e3, kRounds);
    const double rigMedian = median(with.f1);
    std::printf("F1 to form with a rig %.3f ms (fastest %.3f, slowest %.3f), floor %.3f ms (medians of %d)\n",
                rigMedian * 1e3, *std::min_element(with.f1.begin(), with.f1.end()) * 1e3,
                *std::max_element(with.f1.begin(), with.f1.end()) * 1e3, median(with.floors) * 1e3, kRounds);
    const double ratio = f1Median / floorMedian;
    bench::printFigure(
        "F1 to the redrawn form (the real logger on a pty, tones to a WAV file), ratio to the floor", ratio,
        "x", "<= 3x", ratio <= kAimRatio);
    const double rigRatio = rigMedian / f1Median;
    bench::printFigure("F1 to the redrawn form with a rig (rigctld), ratio to F1 without one", rigRatio, "x",
                       "<= 1.2x", rigRatio <= kAimRigRatio);
    return 0;
  });
}
