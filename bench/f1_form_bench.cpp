// F1 to the redrawn form: the built logger on a pty (pty_logger.h) commits a
// typed contact, its tones going to a WAV file; the time from writing F1 to
// the pty until the logged record has come back in the form's paint, against
// the disk's floor for one commit (disk_floor.h), the two taken in turn in
// the same run, medians compared.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "bench/disk_floor.h"
#include "bench/pty_logger.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 31;  // at most 130: the calls stay apart
constexpr double kAimRatio = 3.0;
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

}  // namespace

int main() {
  return bench::reportingErrors([] {
    test_support::ScratchDir sound{"bench-tones"};
    bench::PtyLogger logger("juni", {{"TARVIK_SOUND", "wav:" + sound.file("tones.wav")}});
    bench::answerStartupDialog(logger);
    bench::DiskFloor floor;
    std::vector<double> f1, floors;
    for (int i = 0; i < kRounds; ++i) {
      const std::string call = callOf(i);
      typeContact(logger, call);
      f1.push_back(secondsOf([&] {
        logger.send("\x1bOP");
        logger.readUntil(call);
      }));
      floors.push_back(secondsOf([&] { floor.commitOnce(); }));
      logger.readUntilQuiet(50);
    }
    const double f1Median = median(f1), floorMedian = median(floors);
    std::printf(
        "F1 to form %.3f ms (fastest %.3f, slowest %.3f), floor %.3f ms on the same disk (medians of %d)\n",
        f1Median * 1e3, *std::min_element(f1.begin(), f1.end()) * 1e3,
        *std::max_element(f1.begin(), f1.end()) * 1e3, floorMedian * 1e3, kRounds);
    const double ratio = f1Median / floorMedian;
    bench::printFigure(
        "F1 to the redrawn form (the real logger on a pty, tones to a WAV file), ratio to the floor", ratio,
        "x", "<= 3x", ratio <= kAimRatio);
    return 0;
  });
}
