// Idle CPU of the real logger at the entry form: the built program on a pty,
// brought through the dialog of a new contest, then its utime + stime from
// /proc/PID/stat over 10 s as a share of one core. The on-CPU time of its
// threads from /proc/PID/task/*/schedstat (nanoseconds) is shown beside it,
// since the clock ticks of /proc/PID/stat resolve only 0.1 % over 10 s. Once
// as it starts bare, once with a rotator on a real rotctld, once with that
// rotator and a rig on a real rigctld, and with the other two bands of a
// station (2,000 contacts each) watched by inotify and by a poll.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_report.h"
#include "contest/contest_file.h"
#include "generated_contest.h"
#include "pty_logger.h"
#include "tests/support/rigctld_daemon.h"
#include "tests/support/rotctld_daemon.h"

namespace {

constexpr int kMeasureMs = 10'000;
constexpr double kAimPercent = 0.2;
constexpr int kStationContacts = 2000;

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

double percentOf(double cpuSeconds, double wallSeconds) { return 100.0 * cpuSeconds / wallSeconds; }

// The other two bands of a station whose 144 is the contest "idle": 432 and
// 1296, 2,000 contacts each, in the logger's folder.
void writeStation(const std::filesystem::path& folder) {
  const auto contestFile = [](const char* band) {
    return contest::contestFileText({{"contest-name", "UKW-Contest Juni"},
                                     {"period", "2026-06-06T14:00/2026-06-07T14:00"},
                                     {"band", band}});
  };
  test_support::writeFile(folder / "idle.ini", contestFile("144"));
  for (const auto& [name, band] : {std::pair{"juni70", "432"}, std::pair{"juni23", "1296"}}) {
    bench::writeGeneratedContest((folder / name).string(), kStationContacts);
    test_support::writeFile(folder / (std::string(name) + ".ini"), contestFile(band));
  }
}

// Measures the logger idling at the form, started with `env` on top, with a
// station around it when `station`.
void measure(const char* what, const std::vector<std::pair<std::string, std::string>>& env,
             bool station = false) {
  bench::PtyLogger logger("idle", env);
  if (station) writeStation(logger.folder());
  bench::answerStartupDialog(logger);
  logger.readUntilQuiet();
  const long long ticksBefore = cpuTicks(logger.pid());
  const long long nsBefore = bench::cpuNanoseconds(logger.pid());
  const auto start = std::chrono::steady_clock::now();
  logger.readFor(kMeasureMs);  // keeps the terminal drained while the logger idles
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long long ticks = cpuTicks(logger.pid()) - ticksBefore;
  const long long ns = bench::cpuNanoseconds(logger.pid()) - nsBefore;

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
    // And a rig on a real rigctld (hamlib's dummy, its frequency unchanged):
    // frequency and mode are read about once a second too.
    test_support::RigctldDaemon rigctld(dir);
    if (!rigctld.start()) throw std::runtime_error("rigctld did not start: " + rigctld.log());
    measure(" with a rotator and a rig (rotctld, rigctld)",
            {{"TARVIK_ROTATOR", rotctld.setting()}, {"TARVIK_RIG", rigctld.setting()}});
    // The other bands of a station watched: by inotify, and by the poll of a
    // network file system.
    measure(" with a station of three bands (inotify)", {}, true);
    measure(" with a station of three bands (poll)", {{"TARVIK_STATION_POLL", "2"}}, true);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "idle_cpu_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
