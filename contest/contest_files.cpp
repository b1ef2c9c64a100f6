#include "contest/contest_files.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "contest/locator.h"
#include "contest/messages.h"
#include "contest/scoring.h"
#include "units/files/case_insensitive_path.h"
#include "units/files/file_io.h"
#include "units/files/free_memory.h"
#include "units/text/fatal_error.h"
#include "units/text/messages.h"
#include "units/text/upper_case.h"

namespace contest {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

units::FatalError tooManyRecords(const std::string& logFile, std::size_t records, int capacity) {
  return units::FatalError(units::msgCp437(kLogTooLong, logFile, records, capacity));
}

// The claimed score of the log's records, kept within the score a station
// file may hold: the file the resume writes must open at the next start.
std::int32_t scoreOf(const ClaimedTotals& totals) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(totals.points, -kMaxScore, kMaxScore));
}

// The station file after a load, which counts the entries where the loaded
// data holds the next serial number.
std::string loadedStationFileText(const StationData& sd) {
  return stationFileText(std::to_string(sd.entryCounter - 1), std::to_string(sd.score), sd);
}

// The end of the log made ready for the next record, which must stand on the
// line of its serial number for every reader: what lies behind the last
// record (an end-of-file mark, blank lines) is cut away, and a last line cut
// off inside (a write lost with the power, or a file saved by an editor
// without a last line end) gets its line end; an empty log gets its title
// line back, so records keep their line numbers. The bytes of the records
// stay as they are, and a log that ends in its last record's line end is not
// written at all.
void settleLogEnd(const std::string& logFile, const LogEnd& end) {
  if (end.recordsEnd == 0) {
    units::cutAndAppendDurably(logFile, 0, kTitleLine + std::string(kLineEnd));
  } else if (!end.lineEnded) {
    // After a CR this makes CR CR LF, which ends a line as CR LF does.
    units::cutAndAppendDurably(logFile, end.recordsEnd, kLineEnd);
  } else if (end.recordsEnd < end.size) {
    units::cutAndAppendDurably(logFile, end.recordsEnd, {});
  }
}

}  // namespace

void allocateLogTable(LogTable& table) { allocateLogTable(table, units::freeMemoryBytes()); }

void allocateLogTable(LogTable& table, std::uint64_t freeBytes) {
  table.capacity = static_cast<int>(std::min<std::uint64_t>(freeBytes / 100, kMaxLogEntries));
  table.entries.assign(static_cast<std::size_t>(table.capacity), std::string());
}

void checkContestName(std::string_view contestName) {
  if (contestName.size() <= kMaxContestName) return;
  throw units::FatalError(units::msgCp437(kContestNameTooLong, contestName, kMaxContestName));
}

std::string stationFileNameFor(std::string_view contestName) { return std::string(contestName) + ".dat"; }

std::string logFileNameFor(std::string_view contestName) { return std::string(contestName) + ".log"; }

ContestFileNames findContestFiles(std::string_view contestName) {
  checkContestName(contestName);
  return {units::findPathIgnoringCase(stationFileNameFor(contestName)),
          units::findPathIgnoringCase(logFileNameFor(contestName))};
}

void ContestLocks::release() {
  log.release();
  contest.release();
}

std::string lockFileNameFor(std::string_view contestName) {
  const std::string log = logFileNameFor(contestName);
  const std::size_t slash = log.rfind('/');
  if (slash == std::string::npos) return units::upperCaseText(log) + ".lock";
  // The folder as it exists, whatever case the name gives it.
  const std::string folder = units::findPathIgnoringCase(log.substr(0, slash == 0 ? 1 : slash));
  return (folder.ends_with('/') ? folder : folder + "/") + units::upperCaseText(log.substr(slash + 1)) +
         ".lock";
}

namespace {

units::FatalError openElsewhere(const std::string& logFile) {
  return units::FatalError(units::msgCp437(kContestOpenElsewhere, logFile));
}

}  // namespace

ContestFileNames lockContest(std::string_view contestName, ContestLocks& locks) {
  checkContestName(contestName);
  switch (units::lockLockFile(lockFileNameFor(contestName), locks.contest)) {
    case units::LockResult::Locked:
      break;
    case units::LockResult::HeldElsewhere:
      throw openElsewhere(findContestFiles(contestName).logFile);
    case units::LockResult::NotSupported:
      locks.supported = false;
      return findContestFiles(contestName);
  }
  ContestFileNames names = findContestFiles(contestName);
  if (units::canOpenForReading(names.logFile) && !lockLog(names.logFile, locks))
    throw openElsewhere(names.logFile);
  return names;
}

bool lockLog(const std::string& logFile, ContestLocks& locks) {
  if (!locks.supported) return true;
  // A second lock of our own on the same file would be refused as another's.
  const std::optional<units::FileIdentity> now = units::fileIdentity(logFile);
  if (locks.log.held() && now && now == locks.logIdentity) return true;
  units::FileLock lock;
  switch (units::lockForWriting(logFile, lock)) {
    case units::LockResult::Locked:
      locks.log = std::move(lock);
      locks.logIdentity = now;
      return true;
    case units::LockResult::HeldElsewhere:
      return false;
    case units::LockResult::NotSupported:
      locks.supported = false;
      return true;
  }
  return false;
}

void createContestFiles(const std::string& stationFile, const std::string& logFile,
                        const StationData& stationData) {
  // The log comes first: a run cut off between the two leaves a lone log, which
  // the next start adopts, never a station file without its log.
  units::createFileDurably(logFile, kTitleLine + std::string(kLineEnd));
  try {
    units::createFileDurably(stationFile, stationFileText("0", "0", stationData));
  } catch (...) {
    units::removeFileQuietly(logFile);
    throw;
  }
}

LogLoad loadLogTable(const std::string& logFile, StationData& stationData, LogTable& table) {
  LogFileContents log = readLogFile(logFile);
  LogLoad load;
  load.titleLine = std::move(log.title);
  load.logEnd = log.end;
  load.untitled = log.untitled;
  load.storedCount = stationData.entryCounter;
  const std::size_t records = log.records.size();
  if (load.storedCount < 0 || load.storedCount > table.capacity) {
    throw logCountError(logFile, load.storedCount, table.capacity);
  }
  if (records > static_cast<std::size_t>(table.capacity))
    throw tooManyRecords(logFile, records, table.capacity);

  table.entries.assign(static_cast<std::size_t>(table.capacity), std::string());
  ClaimedTotals claimed;
  for (std::size_t k = 1; k <= records; ++k) {
    table.entries[k - 1] = std::move(log.records[k - 1]);
    addToTotals(claimed, table.entries[k - 1]);
  }
  const auto stored = static_cast<std::size_t>(load.storedCount);
  if (stationData.numbersRead && records > stored) load.adopted = static_cast<int>(records - stored);
  if (stationData.numbersRead && records < stored) load.missing = static_cast<int>(stored - records);
  // The log is the truth whenever the station file does not match it.
  if (records != stored || !stationData.numbersRead) {
    load.storedScore = stationData.score;
    stationData.score = scoreOf(claimed);
    load.recomputed = true;
  }
  stationData.entryCounter = static_cast<std::int16_t>(records + 1);
  return load;
}

LogLoad resumeContestFiles(const std::string& stationFile, const std::string& logFile,
                           StationData& stationData, LogTable& table,
                           const LowerCountQuestion& mayLowerCount) {
  StationData loaded = loadStationFile(stationFile);
  if (loaded.entryCounter < 0 || loaded.entryCounter > table.capacity) {
    throw countError(stationFile, loaded.entryCounter, table.capacity);
  }
  // A locator written by hand or by another program in small letters places
  // the station as the dialog's capitals would.
  loaded.ownLocator = foldLocator(loaded.ownLocator);
  LogLoad load = loadLogTable(logFile, loaded, table);
  if (load.missing > 1 && mayLowerCount && !mayLowerCount(load)) {
    throw units::FatalError(
        units::msgCp437(kCountNotLowered, stationFile, load.storedCount, load.storedCount - load.missing));
  }
  settleLogEnd(logFile, load.logEnd);
  if (load.recomputed) rewriteStationFile(stationFile, loaded);
  stationData = loaded;
  return load;
}

LogLoad adoptLogFile(const std::string& stationFile, const std::string& logFile, StationData& stationData,
                     LogTable& table) {
  stationData.entryCounter = 0;
  stationData.score = 0;
  LogLoad load = loadLogTable(logFile, stationData, table);
  settleLogEnd(logFile, load.logEnd);
  // Created, not replaced: a station file that exists but could not be read is
  // left alone and the start fails.
  units::createFileDurably(stationFile, loadedStationFileText(stationData));
  return load;
}

void rewriteStationFile(const std::string& stationFile, const StationData& stationData) {
  units::replaceFileAtomically(stationFile, loadedStationFileText(stationData));
}

LogShape inspectLog(const std::string& logFile) {
  LogReader reader(logFile);
  std::size_t lines = 0;
  for (std::string_view line; reader.nextLine(line);) ++lines;
  LogShape shape;
  shape.endsInFragment = reader.end().recordsEnd > 0 && !reader.end().lineEnded;
  // The title is no record; a fragment is none either.
  const std::size_t whole = shape.endsInFragment ? lines - 1 : lines;
  shape.wholeRecords = whole > 0 ? whole - 1 : 0;
  return shape;
}

void appendLogRecord(const std::string& path, std::string_view record) {
  units::appendDurably(path, std::string(record) + std::string(kLineEnd));
}

}  // namespace contest
