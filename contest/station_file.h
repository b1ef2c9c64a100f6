// The station file NAME.dat, seven lines in CP437 with CR LF: the own
// locator, the count of contacts, the score, two lines holding a blank, the
// own call and the scoring group. Written exactly; read leniently: a missing
// line is empty, a text keeps its first characters, a number that does not
// convert is 0. Each program keeps its own lengths of the texts it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "units/text/fatal_error.h"

namespace contest {

struct StationData {
  std::string ownLocator;         // line 1
  std::int16_t entryCounter = 1;  // serial number of the next contact (line 2 counts the contacts)
  std::int32_t score = 0;         // line 3: points of all contacts that are not duplicates
  std::string ownCall;            // line 6
  std::string group;              // line 7
  bool numbersRead = true;        // lines 2 and 3 held whole numbers (loadStationFile)
};

// How many characters a reader keeps of lines 1, 6 and 7.
struct StationTextLengths {
  std::size_t ownLocator, ownCall, group;
};

// The logger keeps what it writes; the evaluator reports a locator of up to 8
// characters and the first 4 of the group.
inline constexpr StationTextLengths kLoggerTextLengths{6, 8, 8};
inline constexpr StationTextLengths kEvaluatorTextLengths{8, 8, 4};

// The most contacts a contest holds, and so the most a station file may count.
constexpr int kMaxLogEntries = 5000;
// The most points a contest can score: every contact at the most a contact's
// 16-bit points can hold.
constexpr long kMaxScore = long{kMaxLogEntries} * 32767;

// The seven lines with `counter` and `score` as lines 2 and 3.
std::string stationFileText(std::string_view counter, std::string_view score, const StationData& stationData);

// Lines 1, 6 and 7 of the station file, each cut to its length. Lines 2 to 5
// are not read: the evaluator's reading of lines 2 to 6 into one text leaves
// line 6. entryCounter and score keep their start values.
StationData readStationTexts(const std::string& path, const StationTextLengths& lengths);

// The logger's reading: the texts as written, the count into entryCounter
// (the stored count of contacts) and the score. A count beyond 16 bits throws
// FatalError: read as 0 it would take in every record of the log once more;
// so does a score beyond kMaxScore either way.
StationData loadStationFile(const std::string& path);

// Replaces the station file by the seven lines of `stationData`, with
// entryCounter written as it stands (at a commit: the count of contacts).
void writeStationFile(const std::string& path, const StationData& stationData);

// The error for the station file `path` that counts `count` contacts where
// at most `capacity` are possible (or a negative count).
units::FatalError countError(const std::string& path, long count, int capacity);

// The same for the station file of the log `logFile`.
units::FatalError logCountError(const std::string& logFile, long count, int capacity);

}  // namespace contest
