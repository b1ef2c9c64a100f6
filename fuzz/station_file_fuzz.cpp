// The station-file reader on any bytes. Properties: it reads or throws
// FatalError, texts keep their limits, and what it read survives being
// written and read again.
#include <cstddef>
#include <cstdint>

#include "contest/contest_files.h"
#include "fuzz/fuzz_support.h"
#include "units/text/fatal_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzz;
  static const std::string path = scratchPath("station.dat");
  writeFile(path, asText(data, size));
  contest::StationData sd;
  try {
    sd = contest::loadStationFile(path);
  } catch (const units::FatalError&) {
    return 0;  // a count beyond 16 bits
  }
  FUZZ_CHECK(sd.ownLocator.size() <= 6);
  FUZZ_CHECK(sd.ownCall.size() <= 8);
  FUZZ_CHECK(sd.group.size() <= 8);

  contest::writeStationFile(path, sd);
  contest::StationData again = contest::loadStationFile(path);
  FUZZ_CHECK(again.ownLocator == sd.ownLocator);
  FUZZ_CHECK(again.entryCounter == sd.entryCounter);
  FUZZ_CHECK(again.score == sd.score);
  FUZZ_CHECK(again.ownCall == sd.ownCall);
  FUZZ_CHECK(again.group == sd.group);
  return 0;
}
