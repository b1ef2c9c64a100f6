// Idle CPU of the real logger at the entry form: the built program on a pty,
// brought through the dialog of a new contest, then its utime + stime from
// /proc/PID/stat over 10 s as a share of one core. The on-CPU time of its
// threads from /proc/PID/task/*/schedstat (nanoseconds) is shown beside it,
// since the clock ticks of /proc/PID/stat resolve only 0.1 % over 10 s. Once
// as it starts bare, once with a rotator on a real rotctld.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_report.h"
#include "pty_logger.h"
#include "tests/support/rotctld_daemon.h"

namespace {

constexpr int kMeasureMs = 10'000;
constexpr double kAimPercent = 0.2;

// utime + stime of the process in clock ticks.
long long cpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name may hold blanks; the fields after it start at the last ')'.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::vector<std::string> f;
  for (std::string s; fields >> s;) f.push_back(s);
  if (f.size() < 13) throw std::runtime_error("unexpected /proc/PID/stat");
  return std::stoll(f[11]) + std::stoll(f[12]);  // fields 14 and 15
}

// Nanoseconds on the CPU, summed over the process's threads.
long long cpuNanoseconds(pid_t pid) {
  long long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream in(task.path() / "schedstat");
    long long ns = 0;
    if (in >> ns) total += ns;
  }
  return total;
}

double percentOf(double cpuSeconds, double wallSeconds) { return 100.0 * cpuSeconds / wallSeconds; }

// Measures the logger idling at the form, started with `env` on top.
void measure(const char* what, const std::vector<std::pair<std::string, std::string>>& env) {
  bench::PtyLogger logger("idle", env);
  bench::answerStartupDialog(logger);
  logger.readUntilQuiet();
  const long long ticksBefore = cpuTicks(logger.pid());
  const long long nsBefore = cpuNanoseconds(logger.pid());
  const auto start = std::chrono::steady_clock::now();
  logger.readFor(kMeasureMs);  // keeps the terminal drained while the logger idles
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long long ticks = cpuTicks(logger.pid()) - ticksBefore;
  const long long ns = cpuNanoseconds(logger.pid()) - nsBefore;

  const double statPercent =
      percentOf(static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK)), wall);
  const double schedPercent = percentOf(static_cast<double>(ns) / 1e9, wall);
  std::printf(
      "idle CPU at the entry form%s over %.1f s (utime+stime, /proc/PID/stat): %.3f %% of one core"
      "  [aim < %.1f %%: %s]  (%s)\n",
      what, wall, statPercent, kAimPercent, statPercent < kAimPercent ? "met" : "MISSED", bench::buildNote());
  std::printf("  same interval, on-CPU time of all threads (schedstat): %.3f %% of one core (%.2f ms)\n",
              schedPercent, static_cast<double>(ns) / 1e6);
}

}  // namespace

int main() {
  try {
    measure("", {});
    // A rotator on a real rotctld (hamlib's dummy, standing still): its
    // heading is read about once a second.
    test_support::ScratchDir dir{"bench-rotctld"};
    test_support::RotctldDaemon rotctld(dir);
    if (!rotctld.start()) throw std::runtime_error("rotctld did not start: " + rotctld.log());
    measure(" with a rotator (rotctld)", {{"TARVIK_ROTATOR", rotctld.setting()}});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "idle_cpu_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
