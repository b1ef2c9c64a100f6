// The two files of a contest together: the station file NAME.dat
// (contest/station_file.h) and the log file NAME.log (the title line, then one
// record per contact, record k on line k + 1, contest/log_record.h), CP437
// with CR LF. The log is the truth: a resume takes in records the station file
// does not count yet. Every write is durable when it returns
// (units/files/file_io.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contest/log_reader.h"
#include "contest/log_record.h"
#include "contest/station_file.h"
#include "units/files/file_io.h"

namespace contest {

// The logger's copy of the log. After allocateLogTable, entries holds
// `capacity` texts of at most kRecord.maxLength characters; entries[k-1] is
// entry k.
struct LogTable {
  int capacity = 0;
  std::vector<std::string> entries;
};

// The first line of every log.
inline const std::string kTitleLine = "Tarvik V3.2 - Contest-Logger";

// Sizes the table by the free memory (one entry per 100 bytes, at most
// kMaxLogEntries) and reserves that many empty entries.
void allocateLogTable(LogTable& table);
void allocateLogTable(LogTable& table, std::uint64_t freeBytes);

// The longest contest name, a folder part included. A longer one is refused
// with a message rather than cut, and each file keeps its whole extension.
inline constexpr std::size_t kMaxContestName = 40;

// FatalError with the German message for a name longer than kMaxContestName.
void checkContestName(std::string_view contestName);

// The contest name with ".dat" / ".log". The name is used as it stands, a
// folder part included ("contests/juni").
std::string stationFileNameFor(std::string_view contestName);
std::string logFileNameFor(std::string_view contestName);

struct ContestFileNames {
  std::string stationFile;
  std::string logFile;
};

// The two files of a contest as they exist whatever the letter case of each
// path component (as the evaluator finds them), else as the name builds them.
// FatalError for a name checkContestName refuses, and for two entries that
// match only without regard to case.
ContestFileNames findContestFiles(std::string_view contestName);

// What a running logger holds of its contest: the lock file beside it, which
// no rename of a contest file moves, and the log as it was read.
struct ContestLocks {
  units::FileLock contest;
  units::FileLock log;
  std::optional<units::FileIdentity> logIdentity;  // the file `log` locks
  bool supported = true;                           // false where the file system cannot lock
  // Closes both at a normal end (FatalError for a failed close).
  void release();
};

// The lock file of a contest: beside its files, the name of its log in
// capitals with ".lock" (JUNI.LOG.lock), so that loggers started with the name
// in any letter case meet at one file.
std::string lockFileNameFor(std::string_view contestName);

// Takes the contest's lock file, then finds the contest's files
// (findContestFiles: only under the lock is no other logger creating them
// meanwhile) and locks the log when it exists. FatalError when another logger
// has the contest open or a file cannot be made or written. Where the file
// system cannot lock, nothing is held, `supported` goes false and the caller
// says so once; the run goes on.
ContestFileNames lockContest(std::string_view contestName, ContestLocks& locks);

// Locks the log for the rest of the run (a new log, or one that replaced the
// log read before). False when another logger holds it; true where the file
// system cannot lock, and when the file under the name is the one locked
// already.
bool lockLog(const std::string& logFile, ContestLocks& locks);

// Creates the files of a new contest: the log with the title line, then the
// station file with the locator, "0", "0", two blanks, the call and the group.
// Neither may exist yet. On failure nothing is left behind and FatalError is
// thrown.
void createContestFiles(const std::string& stationFile, const std::string& logFile,
                        const StationData& stationData);

struct LogLoad {
  std::string titleLine;
  int storedCount = 0;           // contacts the station file counted
  int adopted = 0;               // records beyond that count taken in from the log
  int missing = 0;               // contacts the station file counted beyond the log's records
  bool recomputed = false;       // count and score were taken from the log
  std::int32_t storedScore = 0;  // the station file's score, when recomputed
  LogEnd logEnd;                 // where the log's records end
  bool untitled = false;         // the log has no title line: its first line is record 1
};

// Loads the log into the table (the table must be allocated) with
// stationData.entryCounter holding the stored count, its records as
// contest/log_reader.h reads them. The log is the truth: when it holds more
// or fewer records than the count, or the station file's count or score was
// not a number, the score becomes the points of the log's records (duplicates
// left out) and `recomputed` is set. Afterwards entryCounter is the number of
// records + 1. A count below 0 or beyond the capacity, or more records than
// the capacity, throws FatalError before anything changes. Writes nothing: see
// resumeContestFiles.
LogLoad loadLogTable(const std::string& logFile, StationData& stationData, LogTable& table);

// Asked before a resume lowers the station file's count by more than one to
// the log's records; true lets it.
using LowerCountQuestion = std::function<bool(const LogLoad& load)>;

// The resume of an existing contest: loadStationFile (the own locator folded
// to capitals), loadLogTable, the log's end made ready for the next record
// (what lies behind the last record, an end-of-file mark or blank lines, cut
// away; a last line without its line end completed; an empty log given its
// title line), and when the count or score was taken from the log, the
// station file rewritten to match it. A log that holds
// two or more contacts fewer than counted is taken only when `mayLowerCount`
// (if given) says so; otherwise FatalError names both numbers and neither file
// has changed. One fewer is what a commit cut short between the two files of
// an earlier program leaves, and is taken without asking.
LogLoad resumeContestFiles(const std::string& stationFile, const std::string& logFile,
                           StationData& stationData, LogTable& table,
                           const LowerCountQuestion& mayLowerCount = {});

// A new contest whose log already exists without its station file: the log is
// kept as it stands (its end made ready as at a resume), all its records are
// taken in (score from their points, duplicates left out) and the station
// file is created to match; one that exists already is never replaced. stationData brings the operator's
// locator, call and group.
LogLoad adoptLogFile(const std::string& stationFile, const std::string& logFile, StationData& stationData,
                     LogTable& table);

// Appends one record as one line, durably.
void appendLogRecord(const std::string& path, std::string_view record);

// Replaces the station file with the count and score of `stationData` as a
// logger holds it between commits: entryCounter is the next serial number,
// one more than the log's records.
void rewriteStationFile(const std::string& stationFile, const StationData& stationData);

// A log as it stands now, for a logger that finds it changed since its own
// last write (another file renamed over it, cut or grown in place): how many
// records it holds with their line end, and whether its last line has none.
// FatalError naming the file when it cannot be read.
struct LogShape {
  std::size_t wholeRecords = 0;
  bool endsInFragment = false;
};
LogShape inspectLog(const std::string& logFile);

}  // namespace contest
