// The two files of a contest, shared by the logger and the evaluator: the
// station file NAME.dat (seven lines: locator, count, score, two blanks, call,
// group) and the log file NAME.log (the title line, then one record per
// contact, record k on line k + 1), CP437 with CR LF. The log is the truth: a
// resume takes in records the station file does not count yet. Every write is
// durable when it returns (units/file_io.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace logger {

struct StationData {
  std::string ownLocator;         // at most 6 characters
  std::int16_t entryCounter = 1;  // serial number of the next contact
  std::int32_t score = 0;         // points of all contacts that are not duplicates
  std::string ownCall;            // at most 8 characters
  std::string group;              // at most 8 characters
  double ownLongitude = 0, ownLatitude = 0;
};

// The logger's copy of the log. After allocateLogTable, entries holds
// `capacity` texts of at most 80 characters; entries[k-1] is entry k.
struct LogTable {
  int capacity = 0;
  std::vector<std::string> entries;
};

constexpr int kMaxLogEntries = 5000;
constexpr std::size_t kMaxRecordLength = 80;

extern const std::string kTitleLine;

// Sizes the table by the free memory (one entry per 100 bytes, at most
// kMaxLogEntries) and reserves that many empty entries.
void allocateLogTable(LogTable& table);
void allocateLogTable(LogTable& table, std::uint64_t freeBytes);

// A typed or stored whole number. errorPosition is 0 on success, else the
// 1-based place of the first character that does not fit (skipped blanks
// counted), or the place after the end when the text ends too early; value is
// then 0.
struct NumberConversion {
  long value;
  int errorPosition;
};

// Leading blanks, an optional sign, then decimal digits or "$" and hexadecimal
// digits, and nothing after them. The value must lie in the 32-bit signed
// range; the digit that would leave it is where the conversion fails.
NumberConversion convertNumber(std::string_view text);

// The contest name with ".dat" / ".log", cut to 40 characters. The name is used
// as it stands, a folder part included ("contests/juni").
std::string stationFileNameFor(std::string_view contestName);
std::string logFileNameFor(std::string_view contestName);

// Creates the files of a new contest: the log with the title line, then the
// station file with the locator, "0", "0", two blanks, the call and the group.
// Neither may exist yet. On failure nothing is left behind and FatalError is
// thrown.
void createContestFiles(const std::string& stationFile, const std::string& logFile,
                        const StationData& stationData);

// Reads the station file leniently: missing lines are empty, texts are cut to
// their length, a count or score that is not a number is 0. entryCounter then
// holds the stored count of contacts. A count beyond 16 bits throws FatalError.
StationData loadStationFile(const std::string& path);

struct LogLoad {
  std::string titleLine;
  int storedCount = 0;  // contacts the station file counted
  int adopted = 0;      // records beyond that count taken in from the log
};

// Loads the log into the table (the table must be allocated) with
// stationData.entryCounter holding the stored count. Records beyond that count
// (a commit cut short) are taken in and their points added to the score unless
// they are duplicates; lines missing from the log load as empty entries.
// Afterwards entryCounter is the number of entries + 1. A count below 0 or
// beyond the capacity, or more records than the capacity, throws FatalError
// before anything changes. Writes nothing: see resumeContestFiles.
LogLoad loadLogTable(const std::string& logFile, StationData& stationData, LogTable& table);

// The resume of an existing contest: loadStationFile, loadLogTable, a log cut
// off inside its last line completed by a line end (an empty one by the title
// line), and when records were taken in, the station file rewritten to count
// them.
LogLoad resumeContestFiles(const std::string& stationFile, const std::string& logFile,
                           StationData& stationData, LogTable& table);

// A new contest whose log already exists without its station file: the log is
// kept as it stands (a last line without its line end gets one, as at a
// resume), all its records are taken in (score from their points,
// duplicates left out) and the station file is created to match; one that
// exists already is never replaced. stationData brings the operator's locator,
// call and group.
LogLoad adoptLogFile(const std::string& stationFile, const std::string& logFile, StationData& stationData,
                     LogTable& table);

// Replaces the station file by the seven lines of `stationData`, with
// entryCounter written as it stands (at a commit: the count of contacts).
void writeStationFile(const std::string& path, const StationData& stationData);

// Appends one record as one line, durably.
void appendLogRecord(const std::string& path, std::string_view record);

// A record of a duplicate contact ends in the mark "   *".
bool isDuplicateRecord(std::string_view record);

// The points of a record: columns 61-68 with every blank removed, as a whole
// number; nothing when that is empty or not a number.
std::optional<long> recordPoints(std::string_view record);

}  // namespace logger
