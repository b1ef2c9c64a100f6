// Another band's log read as its logger writes it, against the whole file
// read once. Input: bytes 0 and 1 put two cuts into the rest, which is the
// log; the log is written up to the first cut and looked at, then up to the
// second, then whole, each time by appending. Property: after every look the
// records are those of the complete lines written so far as the one reader
// takes them (contest/log_reader.h), and a log that only grew is never named
// replaced.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>

#include "contest/log_reader.h"
#include "fuzz/fuzz_support.h"
#include "logger/band_log.h"

namespace fuzz {
namespace {

// The records as one comparable value.
struct Seen {
  std::vector<std::pair<long, long>> contacts;
  std::map<std::string, std::pair<std::string, long>> calls;
  std::int64_t points = 0;
  long noRecord = 0;
  friend bool operator==(const Seen&, const Seen&) = default;
};

Seen seenIn(const logger::BandRecords& r) {
  Seen s;
  for (const logger::BandContact& c : r.contacts) s.contacts.emplace_back(c.minute, c.points);
  for (const auto& [call, seen] : r.calls) s.calls[call] = {seen.locator, seen.minute};
  s.points = r.points;
  s.noRecord = r.noRecord;
  return s;
}

// The complete lines of `text` read whole: the title, then the records.
Seen wholeReading(std::string_view text) {
  const std::size_t newline = text.rfind('\n');
  text = text.substr(0, newline == std::string_view::npos ? 0 : newline + 1);
  logger::BandRecords records;
  contest::LogReader reader(text);
  std::string_view line;
  if (reader.nextLine(line)) {
    while (reader.nextLine(line)) records.add(line);
  }
  return seenIn(records);
}

void appendTo(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FUZZ_CHECK(static_cast<bool>(out.flush()));
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzz;
  if (size < 2) return 0;
  static const std::string path = scratchPath("band.log");
  const std::string_view log = asText(data + 2, size - 2);
  std::size_t first = log.size() * data[0] / 255, second = log.size() * data[1] / 255;
  if (first > second) std::swap(first, second);
  writeFile(path, "");
  logger::BandLog band(path);
  std::size_t written = 0;
  for (std::size_t cut : {first, second, log.size()}) {
    appendTo(path, log.substr(written, cut - written));
    written = cut;
    band.look();
    FUZZ_CHECK(seenIn(*band.records()) == wholeReading(log.substr(0, written)));
    for (logger::BandLogFault fault : band.takeFaults()) FUZZ_CHECK(fault == logger::BandLogFault::NoRecord);
  }
  return 0;
}
