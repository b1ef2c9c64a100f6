// The resume of a contest on any station file and log. Input: the station
// file up to the first form feed, the log after it (no form feed: no station
// file lines, the whole input is the log). The table holds 50 entries, so a
// log longer than it is reachable. Properties: the resume succeeds or throws
// FatalError; after success the table holds every record cut to 80, the next
// serial number follows the longer of count and log, the log on disk is its
// bytes up to the end of its records and a line end where that was missing
// (nothing behind them), so a plain line reader finds exactly the title
// (none where the first line is a record) and the records in it, and the
// station file on disk says what the loaded data says.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "contest/contest_files.h"
#include "contest/locator.h"
#include "fuzz/fuzz_support.h"
#include "units/files/file_io.h"
#include "units/text/fatal_error.h"

namespace fuzz {
namespace {

constexpr int kCapacity = 50;

void checkTable(const contest::LogTable& table, const std::vector<std::string>& logLines,
                const contest::LogLoad& load, const contest::StationData& sd) {
  FUZZ_CHECK(static_cast<int>(table.entries.size()) == kCapacity);
  // A log whose first line is a record has no title line.
  const std::size_t first = load.untitled ? 0 : 1;
  std::size_t records = logLines.size() < first ? 0 : logLines.size() - first;
  std::size_t stored = static_cast<std::size_t>(load.storedCount);
  FUZZ_CHECK(sd.entryCounter == static_cast<int>(records) + 1);
  if (sd.numbersRead) {
    FUZZ_CHECK(static_cast<std::size_t>(load.adopted) == (records > stored ? records - stored : 0));
    FUZZ_CHECK(static_cast<std::size_t>(load.missing) == (stored > records ? stored - records : 0));
  }
  FUZZ_CHECK(load.recomputed == (records != stored || !sd.numbersRead));
  for (std::size_t k = 1; k <= records; ++k) {
    FUZZ_CHECK(table.entries[k - 1] == logLines[k - 1 + first].substr(0, contest::kRecord.maxLength));
  }
  for (std::size_t k = records; k < table.entries.size(); ++k) FUZZ_CHECK(table.entries[k].empty());
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzz;
  static const std::string stationPath = scratchPath("contest.dat");
  static const std::string logPath = scratchPath("contest.log");
  std::string_view input = asText(data, size);
  std::size_t split = input.find('\f');
  std::string_view station = split == std::string_view::npos ? std::string_view() : input.substr(0, split);
  std::string_view log = split == std::string_view::npos ? input : input.substr(split + 1);
  writeFile(stationPath, station);
  writeFile(logPath, log);

  contest::LogTable table;
  contest::allocateLogTable(table, kCapacity * 100);
  contest::StationData sd;
  contest::LogLoad load;
  try {
    load = contest::resumeContestFiles(stationPath, logPath, sd, table);
  } catch (const units::FatalError&) {
    return 0;  // an impossible count or a log longer than the table
  }
  // The log's end made ready for the next record, the records' bytes kept.
  const std::string after = units::readWholeFile(logPath);
  const contest::LogEnd& end = load.logEnd;
  FUZZ_CHECK(end.size == log.size() && end.recordsEnd <= end.size);
  if (end.recordsEnd == 0) {
    FUZZ_CHECK(after == contest::kTitleLine + "\r\n");
  } else {
    const std::string_view kept = log.substr(0, static_cast<std::size_t>(end.recordsEnd));
    FUZZ_CHECK(after == std::string(kept) + (end.lineEnded ? "" : "\r\n"));
  }
  std::vector<std::string> logLines = units::readLines(logPath);
  FUZZ_CHECK(load.storedCount >= 0);
  checkTable(table, logLines, load, sd);

  // The station file on disk counts every entry and holds the score.
  contest::StationData stored = contest::loadStationFile(stationPath);
  if (load.recomputed) {
    FUZZ_CHECK(stored.entryCounter == sd.entryCounter - 1);
    FUZZ_CHECK(stored.score == sd.score);
  }
  // The own locator is upper-cased when it is read; the file keeps what it holds.
  FUZZ_CHECK(contest::foldLocator(stored.ownLocator) == sd.ownLocator);
  FUZZ_CHECK(stored.ownCall == sd.ownCall);
  FUZZ_CHECK(stored.group == sd.group);
  return 0;
}
