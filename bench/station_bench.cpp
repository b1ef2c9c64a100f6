// A station of three bands of 2,000 contacts each: what one contact logged on
// another band costs and how soon it shows. In the process: the look that
// reads it from a band's log (the new line; the whole log when it was
// replaced). The real logger on a pty (the 144 of the station, resumed with
// its 2,000): a contact appended to the 432 log while a call is taken, the
// time until its locator is on the terminal and the CPU the logger spent on
// it, all threads, by inotify and by the poll of a network file system.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "bench/generated_contest.h"
#include "bench/pty_logger.h"
#include "contest/contest_file.h"
#include "logger/band_log.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kContacts = 2000;
constexpr int kRounds = 10;
constexpr double kAimShownSeconds = 3.0;
constexpr double kAimWorkMs = 5.0;

std::string contestFileFor(const char* band) {
  return contest::contestFileText({{"contest-name", "UKW-Contest Juni"},
                                   {"period", "2026-06-06T14:00/2026-06-07T14:00"},
                                   {"band", band}});
}

// The three bands in `folder`, 2,000 contacts each, each with its contest file.
void writeStation(const std::filesystem::path& folder) {
  for (const auto& [name, band] :
       {std::pair{"juni2m", "144"}, std::pair{"juni70", "432"}, std::pair{"juni23", "1296"}}) {
    bench::writeGeneratedContest((folder / name).string(), kContacts);
    test_support::writeFile(folder / (std::string(name) + ".ini"), contestFileFor(band));
  }
}

// A contact of round `i` on another band: a call and a locator of its own.
std::string roundCall(int i) {
  return "DL" + std::to_string(i % 10) + "B" + static_cast<char>('A' + i % 26) + "N";
}
std::string roundLocator(int i) {
  return std::string("JO") + static_cast<char>('0' + i % 10) + "0" + static_cast<char>('A' + i % 24) + "A";
}

void appendRecord(const std::filesystem::path& log, int i) {
  std::ofstream out(log, std::ios::binary | std::ios::app);
  out << test_support::record({.call = roundCall(i), .locator = roundLocator(i), .points = "300"}) << "\r\n";
}

// The look of the thread that reads a band's log: one record appended, and a
// replaced log read whole.
void inProcess() {
  // A short folder name: the contest files' names are cut at 40 characters.
  test_support::ScratchDir dir{"bs"};
  writeStation(dir.path());
  const std::filesystem::path log = dir / "juni70.log";
  logger::BandLog band(log);
  band.look();
  if (band.records()->contacts.size() != kContacts)
    throw std::runtime_error("the 432 log was not read: " + log.string());
  double appended = 0;
  for (int i = 0; i < 200; ++i) {
    appendRecord(log, i);
    const auto start = Clock::now();
    band.look();
    appended += std::chrono::duration<double>(Clock::now() - start).count();
  }
  if (band.records()->contacts.size() != kContacts + 200)
    throw std::runtime_error("an appended contact was not read");
  bench::printFigure("a contact appended to another band's log of 2,000, read (the look of the thread)",
                     appended / 200 * 1e3, "ms", "< 5 ms", appended / 200 * 1e3 < kAimWorkMs);
  double whole = 0;
  for (int i = 0; i < 20; ++i) {
    const std::string text = test_support::readFile(log);
    test_support::writeFile(dir / "neu", text);
    std::filesystem::rename(dir / "neu", log);
    const auto start = Clock::now();
    band.look();
    whole += std::chrono::duration<double>(Clock::now() - start).count();
  }
  bench::printFigure("another band's log of 2,000 replaced, read whole", whole / 20 * 1e3, "ms", "< 5 ms",
                     whole / 20 * 1e3 < kAimWorkMs);
}

// Takes the station's 144 through the dialog of its resume to the form;
// returns what it wrote from the last answer on.
std::string resumeAtForm(bench::PtyLogger& logger) {
  logger.readUntil("Taste");
  logger.send(" ");
  logger.readUntil("Druckerausgabe", 10'000);
  logger.send("n");
  logger.readUntil("MEZ");
  logger.readUntilQuiet();
  logger.send("n");
  return logger.readPaintWith("Eingabe");
}

void onTheTerminal(const char* how, std::vector<std::pair<std::string, std::string>> env) {
  bench::PtyLogger logger("juni2m", std::move(env));
  writeStation(logger.folder());
  // The station's rows, once the thread has read the logs.
  if (resumeAtForm(logger).find("432") == std::string::npos) logger.readUntil("432", 10'000);
  logger.readUntilQuiet(500);
  double slowest = 0, total = 0, cpuMs = 0;
  for (int i = 0; i < kRounds; ++i) {
    logger.send(roundCall(i) + "\r");
    logger.readUntilQuiet(300);
    const long long before = bench::cpuNanoseconds(logger.pid());
    const auto start = Clock::now();
    appendRecord(logger.folder() / "juni70.log", i);
    logger.readUntil(roundLocator(i), 15'000);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    logger.readUntilQuiet(200);
    cpuMs += static_cast<double>(bench::cpuNanoseconds(logger.pid()) - before) / 1e6;
    slowest = std::max(slowest, seconds);
    total += seconds;
  }
  std::printf("  %s: %d contacts on 432, each shown on 144 after %.0f ms on average\n", how, kRounds,
              total / kRounds * 1e3);
  const std::string what = std::string("a contact on another band shown, the slowest of ") +
                           std::to_string(kRounds) + " (" + how + ")";
  bench::printFigure(what.c_str(), slowest, "s", "< 3 s", slowest < kAimShownSeconds);
  // The CPU of the whole logger while it read, drew and waited: an upper bound of the work.
  const std::string work = std::string("the logger's CPU per contact shown (all threads, ") + how + ")";
  bench::printFigure(work.c_str(), cpuMs / kRounds, "ms", "< 5 ms", cpuMs / kRounds < kAimWorkMs);
}

}  // namespace

int main() {
  return bench::reportingErrors([] {
    inProcess();
    onTheTerminal("inotify", {});
    onTheTerminal("poll every 2 s", {{"TARVIK_STATION_POLL", "2"}});
    return 0;
  });
}
