// exporter::renderContestMap for a contest of 5,000 contacts spread over
// Europe (about 500 big squares, up to 2,000 km): the time of one map and the
// size of its SVG file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "bench_report.h"
#include "exporter/map/contest_map.h"
#include "exporter/map/map_geometry.h"

namespace {

constexpr int kContacts = 5000;

// A locator drawn from a fixed sequence, so that every run maps the same contest.
std::string generatedLocator(std::uint32_t& seed) {
  auto next = [&seed](int range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
  };
  // Longitude -10 to 30 degrees, latitude 38 to 62: fields I to K, M to O.
  int lon = next(20) * 2 + 170, lat = next(24) + 128;
  std::string locator{static_cast<char>('A' + lon / 20),     static_cast<char>('A' + lat / 10),
                      static_cast<char>('0' + lon % 20 / 2), static_cast<char>('0' + lat % 10),
                      static_cast<char>('A' + next(24)),     static_cast<char>('A' + next(24))};
  return locator;
}

exporter::MapInput generatedInput() {
  exporter::MapInput input;
  input.ownCall = "DK0TV";
  input.ownLocator = "JO62QM";
  input.scoringGroup = "B";
  input.contestName = "Bench";
  input.date = "06.06.2026";
  exporter::AzimuthalProjection projection(*exporter::locatorCentre(input.ownLocator));
  std::map<std::string, std::int64_t> squares;
  std::uint32_t seed = 1;
  for (int k = 1; k <= kContacts; ++k) {
    std::string locator = generatedLocator(seed);
    exporter::PlanePoint p = projection.project(*exporter::locatorCentre(locator));
    auto km = static_cast<std::int64_t>(std::lround(std::hypot(p.x, p.y)));
    input.contacts.push_back({k, "DL" + std::to_string(k), locator, km, k % 50 == 0});
    ++squares[locator.substr(0, 4)];
    input.points += km;
    if (km > input.longest.km) input.longest = input.contacts.back();
  }
  for (const auto& [name, count] : squares) input.workedSquares.push_back({name, count});
  input.contactCount = kContacts;
  input.bigSquareCount = static_cast<std::int64_t>(squares.size());
  input.countryCount = 20;
  return input;
}

const exporter::MapInput& input() {
  static const exporter::MapInput generated = generatedInput();
  return generated;
}

std::size_t lastSize = 0;

void BM_ContestMap5000(benchmark::State& state) {
  for ([[maybe_unused]] auto _ : state) {
    exporter::ContestMap map = exporter::renderContestMap(input());
    lastSize = map.svg.size();
    benchmark::DoNotOptimize(map.svg.data());
  }
  state.counters["bytes"] = static_cast<double>(lastSize);
}

BENCHMARK(BM_ContestMap5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::reportingErrors([&] {
    input();  // the contest is generated before the clock runs
    bench::KeepingReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter)) return 1;
    const double ms = reporter.seconds("BM_ContestMap5000") * 1e3;
    bench::printFigure("map of a 5,000-contact contest", ms, "ms", "< 200 ms", ms < 200.0);
    const double mb = static_cast<double>(lastSize) / 1e6;
    std::printf("size of the map of a 5,000-contact contest: %zu bytes (%.3f MB)  [aim < 1.5 MB: %s]\n",
                lastSize, mb, mb < 1.5 ? "met" : "MISSED");
    // TARVIK_MAP_SVG=PATH keeps the map for a look.
    if (const char* keep = std::getenv("TARVIK_MAP_SVG")) {
      std::ofstream(keep, std::ios::binary) << exporter::renderContestMap(input()).svg;
    }
    return 0;
  });
}
