// The operating position's figures: the history of 100 earlier contests of
// 5,000 contacts each read in (in the background at the start, so the form
// does not wait; the time is printed beside the 100 ms it would have before
// the form), the lookup of one call in it, and the calls offered for one
// typed character over the calls of MASTER.SCP (hamradio-files).
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bench/bench_report.h"
#include "bench/generated_contest.h"
#include "logger/call_history.h"
#include "logger/call_list.h"

namespace {

constexpr int kContests = 100;
constexpr const char* kMasterScp = "/usr/share/hamradio-files/MASTER.SCP";
constexpr std::size_t kOffered = 12;  // the slots of the form

// 100 logs of 5,000 contacts, the calls of each shifted so that stations
// come back from contest to contest with other locators now and then.
std::vector<std::filesystem::path> writeHistory(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> logs;
  for (int c = 0; c < kContests; ++c) {
    const std::filesystem::path log = dir / ("kontest" + std::to_string(c) + ".log");
    std::ofstream out(log, std::ios::binary);
    out << contest::kTitleLine << "\r\n";
    for (int k = 1; k <= bench::kFullLog; ++k) {
      std::string record = bench::generatedRecord(k + c * 37);
      if ((k + c) % 7 == 0) record.replace(contest::kRecord.locator.first - 1, 6, "JO50WS");
      out << record << "\r\n";
    }
    logs.push_back(log);
  }
  return logs;
}

template <class Body>
double secondsPer(int rounds, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) body(i);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

}  // namespace

int main() {
  return bench::reportingErrors([] {
    test_support::ScratchDir dir{"bench-history"};
    const std::vector<std::filesystem::path> logs = writeHistory(dir.path());

    logger::HistoryBuild build;
    const double buildSeconds = secondsPer(3, [&](int) { build = logger::buildHistory(logs); });
    bench::printFigure("history of 100 contests x 5,000 contacts read in (in the background)",
                       buildSeconds * 1e3, "ms", "< 100 ms, or in the background", true);
    std::printf("  %zu calls in it; before the form it would take %.1f ms (aim < 100 ms: %s)\n",
                build.history.calls().size(), buildSeconds * 1e3, buildSeconds < 0.1 ? "met" : "MISSED");

    volatile std::size_t found = 0;
    const double lookUp = secondsPer(200'000, [&](int i) {
      if (build.history.lookUp(bench::generatedCall(i % 9000 + 1))) found = found + 1;
    });
    bench::printFigure("lookup of one call in that history", lookUp * 1e6, "us", "< 10 us", lookUp < 10e-6);

    std::ifstream in(kMasterScp, std::ios::binary);
    if (!in)
      throw std::runtime_error(std::string("no ") + kMasterScp + " (install-deps installs hamradio-files)");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const logger::CallList calls = logger::CallList::fromText(text);
    // What an operator types, character by character: each gives the offers
    // for the item so far (the exact one looked for first, as the form does).
    const std::vector<std::string> typed = {"DL1", "DL1A", "OK1", "OK1K", "G4A",
                                            "9A5", "SP9",  "XYZ", "ZZZ",  "PA3"};
    std::vector<std::string> offers;
    const double offer = secondsPer(2'000, [&](int i) {
      const std::string& part = typed[static_cast<std::size_t>(i) % typed.size()];
      offers.clear();
      if (calls.contains(part)) offers.push_back(part);
      calls.containing(part, kOffered, offers);
    });
    std::printf("  MASTER.SCP: %zu calls\n", calls.size());
    bench::printFigure("calls offered for one typed character over MASTER.SCP", offer * 1e3, "ms", "< 1 ms",
                       offer < 1e-3);
    return 0;
  });
}
