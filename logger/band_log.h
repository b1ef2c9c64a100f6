// Another band's log of the station, read while the logger of that band
// writes it. Only complete lines are taken, through the one reader of the log
// (contest/log_reader.h); a look reads only the lines added since the last
// one when the file only grew, and the whole file when it was replaced, cut
// or rewritten. The file is opened for reading only, never locked, and what
// was read stays when it goes missing or cannot be read for a while.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "units/files/file_io.h"

namespace logger {

// "DD.MM.YYYY" and "hh:mm" as minutes of the calendar, which can be
// subtracted; -1 when they are no date and time.
long stampMinute(std::string_view date, std::string_view time);

// The minute a record was stamped with; -1 for a line that holds none.
long recordMinute(std::string_view record);

// A contact as the station's figures count it.
struct BandContact {
  long minute = -1;
  long points = 0;  // what it adds to the score (0 for a duplicate)
};

// A call's latest locator on the band (empty when no contact gave one of
// locator shape) and the minute of that contact.
struct BandCall {
  std::string locator;
  long minute = -1;
};

// The records of one log, as the station's figures and the call lookups take
// them; lines that hold no record (no date) are left out and counted.
struct BandRecords {
  std::vector<BandContact> contacts;                // in the log's order
  std::unordered_map<std::string, BandCall> calls;  // by the call without blanks and suffix
  std::int64_t points = 0;
  long noRecord = 0;  // lines with text that are no record

  void add(std::string_view line);
  // The call as the form holds it (blanks, suffix); none when not in the log.
  const BandCall* find(std::string_view call) const;
};

// The contacts and points from `fromMinute` on, up to `nowMinute`: the log is
// in time order, so the look goes back only that far.
struct BandFigures {
  long contacts = 0;
  std::int64_t points = 0;
};
BandFigures figuresSince(const BandRecords& records, long fromMinute, long nowMinute);

// Why a look did not read (all of) a log, each named once.
enum class BandLogFault : std::uint8_t {
  Missing,
  Folder,
  NotAFile,
  Unreadable,
  TooLarge,
  Replaced,     // replaced, cut or rewritten: read anew
  NoRecord,     // lines that are no record, left out
  HalfWritten,  // a last line without its line end that stays so
};

// A half-written last line is named once it has stood unchanged this long.
inline constexpr std::chrono::seconds kHalfWrittenGrace{5};

class BandLog {
 public:
  using Clock = std::chrono::steady_clock;

  explicit BandLog(std::filesystem::path path);

  // Looks at the file and reads what changed; whether the records changed.
  bool look(Clock::time_point now = Clock::now());

  // When a look should come to see whether a half-written line stays.
  std::optional<Clock::time_point> checkDue() const;

  const std::shared_ptr<const BandRecords>& records() const { return records_; }
  const std::filesystem::path& path() const { return path_; }

  // The faults met for the first time since the last call.
  std::vector<BandLogFault> takeFaults();

 private:
  void meet(BandLogFault fault);
  bool readFile(int fd, std::uint64_t size, bool whole, Clock::time_point now);
  void takeLines(std::string_view text, bool fromStart, Clock::time_point now);
  void notePartial(std::string_view rest, Clock::time_point now, bool changed);

  std::filesystem::path path_;
  std::shared_ptr<const BandRecords> records_;
  std::optional<units::FileIdentity> identity_;
  std::uint64_t size_ = 0;
  std::timespec mtime_{};
  std::uint64_t taken_ = 0;   // the bytes of the lines taken so far
  bool provisional_ = false;  // the last record taken was cut by a mark, behind taken_
  std::optional<Clock::time_point> partialSince_;
  std::uint32_t met_ = 0;  // a bit per fault named
  std::vector<BandLogFault> newFaults_;
};

}  // namespace logger
