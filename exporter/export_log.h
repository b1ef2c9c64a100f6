// A contest as the exporter reads it: the station file, every record of the
// log split at the columns of contest/log_record.h into the values the
// outside formats take, and the first contact in each big square and country
// marked. Texts are CP437 as in the files; the writers make them ASCII.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contest/contest_file.h"
#include "contest/log_reader.h"
#include "contest/log_record.h"
#include "contest/scoring.h"
#include "contest/station_file.h"

namespace exporter {

class StationIndex;

using DateTime = contest::DateTime;

// What the contest's organisers define that reading a log needs: the rules it
// is scored by (the Region 1 robots' unless the contest says otherwise), its
// period in UT, and the hours a log kept in local time is ahead of UT.
struct ExportSettings {
  ExportSettings() = default;
  // A log read only with its time difference: the robots' rules, no period.
  ExportSettings(int offsetHours) : utcOffsetHours(offsetHours) {}  // NOLINT(google-explicit-constructor)
  int utcOffsetHours = 0;
  contest::ContestRules rules = *contest::rulesNamed(contest::kRegion1RulesName);
  std::optional<contest::ContestPeriod> period;
};

// A report field split into the report (RS or RST) and the serial number.
struct SplitReport {
  std::string_view rst;     // 2 or 3 digits, a piece of the field
  long number = 0;          // from 1
  std::string_view digits;  // the number's digits, a piece of the field
  bool eitherWay = false;  // a received report that two splits fit and no sent report decides: this one taken
  bool otherShape = false;  // a received report of the other shape than the sent one (modes mixed)
};

// What the exporter makes of a line of the log.
enum class RecordKind {
  Contact,    // written to the EDI and ADIF files
  NoContact,  // a blank line: no record
  LeftOut,    // a contact the files cannot take: no such day or time, or no call of call shape
};

// A pass reuses one record from line to line: the split (splitColumns in
// record_split.cpp) sets every field, a new one too.
struct ExportRecord {
  int serial = 0;  // the record's place in the log, from 1 (line serial + 1)
  std::string_view line;
  // The columns' contents without their blanks.
  std::string_view date, time, call, sent, received, locator;
  std::optional<DateTime> at;  // date and time when both are well-formed, moved to UT
  bool noSuchDay = false;      // date and time of their shape, but no such day or time
  std::optional<SplitReport> sentReport, receivedReport;
  std::optional<long> points;  // the points column as the evaluator reads it
  // The rig's frequency and mode at the commit, where a rig gave them.
  std::optional<contest::RigStamp> rig;
  bool marked = false;  // the log's duplicate mark
  // Decided by the exporter (fillExportLog).
  RecordKind kind = RecordKind::Contact;
  bool duplicate = false;  // a repeat of an earlier station by the duplicate rule (the mark until decided)
  int firstOfStation = 0;  // for a duplicate: the place of the station's first contact
  const StationIndex* stations = nullptr;  // where its station's first contact is kept
  std::uint32_t station = 0;
  std::string callText;  // the call in capitals (CP437)
  std::string wwl;       // the locator in capitals when it has a locator's shape, else empty
  // The points the files carry, by the contest's rules: 0 for a contact not
  // claimed (a duplicate, incomplete, outside the period, a received report
  // that cannot be read).
  long score = 0;
  long loggerScore = 0;            // the points the logger's rule gives it, 0 where `score` is
  bool scoreDiffers = false;       // the log's points are not the logger's rule's
  bool inPeriod = true;            // within the contest period, or no period given
  bool newSquare = false;          // first valid contact in its big square
  bool newCountry = false;         // first valid contact in a country of laender.dat
  std::optional<long> distanceKm;  // from the own locator when both have a locator's shape
  // In the ADIF file, which keeps every contact a logbook wants.
  bool written() const { return kind == RecordKind::Contact; }
  // For a duplicate: how the findings name the first contact (found when
  // asked).
  std::string firstContact() const;
  void appendFirstContact(std::string& out) const;
  // In the EDI file: the contest's contacts, those of its period.
  bool inEdi() const { return written() && inPeriod; }
  // Counts for the score as the logger counts it: not a duplicate, with a valid locator.
  bool countsForLogger() const { return written() && !duplicate && !wwl.empty(); }
  // Claimed: as the logger counts it, within the period, with a received report that can be read.
  bool valid() const { return countsForLogger() && inPeriod && receivedReport.has_value(); }
};

// A record split at the columns, its duplicate mark (wherever the record
// ends) in none of them; `serial` is its place in the log. The
// record refers to `line`, which must outlive it. Date and time are moved back
// by `utcOffsetHours` on the real calendar.
ExportRecord splitExportRecord(std::string_view line, int serial, int utcOffsetHours = 0);

// The sent report: RS or RST and the serial number, which has three digits
// with leading zeros below 1000 and no leading zero from 1000 on. Where both
// a two- and a three-digit report fit, the serial equal to `expected` wins,
// then the three-digit serial.
std::optional<SplitReport> splitSentReport(std::string_view text, int expected);

// The received report split by its shape: a report of two or three digits
// (RS or RST) and a number of three or four digits. Where both splits fit
// (591207: 59 and 1207, or 591 and 207), the sent report's shape decides
// (`sentRstLength`, 2 or 3); without a sent report the three-digit report is
// taken and marked `eitherWay`. A split of the other shape than the sent
// report is marked `otherShape`. Nothing when no split fits.
std::optional<SplitReport> splitReceivedReport(std::string_view text,
                                               std::optional<std::size_t> sentRstLength = std::nullopt);

// A call the files take: 3 to 14 characters of A-Z, 0-9 and "/", a letter and a
// digit among them, no "/" at either end nor two together ("HB9/DJ2AB/P").
bool isCallShape(std::string_view call);

// A worked big square: its four characters and its valid contacts.
struct WorkedSquareCount {
  std::string name;
  long contacts = 0;
};

// How a finding names a record: its serial number and call, "QSO 007
// DL1ABC"; a record without a serial number by its line, "Logzeile 7 DL1ABC".
// Bytes of the files as the terminal shows them (glyphs, never controls).
std::string contactOf(const ExportRecord& record);

// The same name from the contact's call as written, its sent serial number
// and its place in the log, appended to `out`.
void appendContactName(std::string& out, std::string_view call, std::optional<long> sentNumber, int serial);

// The valid contact of the greatest distance, kept beyond its pass.
struct LongestContact {
  int serial = 0;
  std::string call, wwl;  // CP437, in capitals
  long km = 0;
};

// A contact for the map: a station at a locator, each once.
struct ContactPlace {
  int serial = 0;
  std::string call, wwl;
  long km = 0;
};

// The map draws the first this many valid contacts of a log: a real contest
// has far fewer, and beyond them the lines and dots of a page cover each
// other, while a log of a million contacts would make a map of 50 MB.
constexpr std::size_t kMapPlaces = 10000;

// The first pass's marks of a record.
constexpr std::uint8_t kFirstInSquare = 1, kFirstInCountry = 2;

// A contest as the exporter reads it: the station file, the country file and
// the totals of one pass over the log. The records themselves are not kept:
// every pass (the check, each file) reads the log again through a
// RecordStream, so a log of any length costs the same memory.
struct ExportLog {
  ExportLog() = default;
  ExportLog(const ExportLog&) = delete;
  ExportLog& operator=(const ExportLog&) = delete;
  ExportLog(ExportLog&&) = default;
  ExportLog& operator=(ExportLog&&) = default;

  contest::StationData station;
  std::string logPath;  // the log file, read again in blocks for every pass; empty: `text` is the log
  std::string text;     // a log given as text
  std::vector<std::string> countryLines;
  ExportSettings settings;
  // The totals of the first pass.
  long recordCount = 0;                       // the lines after the title
  long writtenCount = 0;                      // the records of the ADIF file
  long ediCount = 0;                          // the records of the EDI file: those of the period
  long outOfPeriodCount = 0;                  // written, but outside the period
  std::optional<DateTime> earliest, latest;   // of the written records
  std::optional<DateTime> firstDay, lastDay;  // of the first and the last written record
  bool ownLocatorKnown = false;               // the own locator has a locator's shape: points are recomputed
  long differingScores = 0;                   // contacts whose log points are not the recomputed ones
  // Totals of the valid contacts: their points by the contest's rules, the
  // claim those rules make of them, and the points the logger's rule gives
  // the contacts it counts.
  long validCount = 0, validPoints = 0;
  contest::Claim claim;
  long loggerCount = 0, loggerPoints = 0;
  long allPoints = 0;  // every line whose points convert, as the evaluator sums them
  int squareCount = 0, countryCount = 0;
  std::optional<LongestContact> longest;   // the valid contact of the greatest distance
  std::vector<WorkedSquareCount> squares;  // in the order of their first contact
  std::vector<std::string> countryNames;   // the worked ones, in the country file's order (CP437)
  std::vector<ContactPlace> places;        // the first kMapPlaces valid contacts, each a station's first
  long placesLeftOut = 0;                  // the valid contacts beyond them
  // Every station's first contact, as the first pass found them, and by
  // serial whether a record is the first valid one in its big square and
  // country (kFirstInSquare, kFirstInCountry); the later passes look their
  // records up in them.
  std::shared_ptr<const StationIndex> stations;
  std::shared_ptr<const std::vector<std::uint8_t>> firstMarks;
};

// The log's records one by one, each decided as a contest robot decides it:
// points recomputed from the own and the partner's locator with the
// contest's rule, duplicates by the duplicate rule of contest/call_key.h
// whatever the log's mark says, blank lines no records, contacts of no real
// day or time or without a call of call shape left out. Every stream over a
// log decides alike.
class RecordStream {
 public:
  explicit RecordStream(const ExportLog& log);
  // Over the log as `reading` reads it (opened by openLog).
  RecordStream(const ExportLog& log, std::unique_ptr<contest::LogReader> reading);

  // The log's lines as contest::LogReader gives them (the title first), each
  // valid until the next; false when none is there (for now, or at the end).
  using LineSource = std::function<bool(std::string_view& line)>;
  // What a stream over lines of another thread's reading makes of them:
  // records only split, or decided like the stream's over the log.
  enum class Making { SplitOnly, Decided };
  // Over `lines`. A stream that decides takes each station from the first
  // pass (`log.stations`), or finds them itself where there is none.
  RecordStream(const ExportLog& log, LineSource lines, Making making);

  // Its own reading of the log, taken for a reading on this thread; the
  // stream then takes its lines from `lines`.
  std::unique_ptr<contest::LogReader> takeReading(LineSource lines);
  // Lines from `lines` on that begin at line `firstLine` of the log (0 is
  // the title): for a stream that is given some blocks of a log only.
  void continueAt(std::size_t firstLine) {
    titleDone_ = firstLine > 0;
    serial_ = firstLine > 0 ? static_cast<int>(firstLine) - 1 : 0;
  }
  // The reading taken given back, from where it is now.
  void readAgain(std::unique_ptr<contest::LogReader> reading) { reader_ = std::move(reading); }
  bool readsOwnLog() const { return reader_ != nullptr; }
  const ExportLog& log() const { return log_; }
  ~RecordStream();
  RecordStream(const RecordStream&) = delete;
  RecordStream& operator=(const RecordStream&) = delete;

  // The next record, valid until the next call; nullptr after the last.
  const ExportRecord* next();

  // After the last record: the big squares and countries of the valid contacts.
  std::vector<WorkedSquareCount> takeSquares();
  int countryCount() const;
  std::vector<std::string> workedCountryNames() const;
  // The stations this stream found, and its marks of the first contacts in
  // squares and countries; empty where the log's own were used.
  std::shared_ptr<const StationIndex> takeStations();
  std::shared_ptr<const std::vector<std::uint8_t>> takeFirstMarks();

 private:
  bool nextLine(std::string_view& line);  // the next record's line, the title left out

  struct State;
  const ExportLog& log_;
  // Its own copy: the log's totals, beside them, are written as the first
  // pass goes, while other streams over the same log read on.
  const ExportSettings settings_;
  std::unique_ptr<contest::LogReader> reader_;  // the one reading of the log, over its file or text
  LineSource lines_;                            // or the lines of a reading elsewhere
  bool splitOnly_ = false;
  bool titleDone_ = false;
  int serial_ = 0;
  ExportRecord record_;
  std::unique_ptr<State> state_;
};

// The log's file opened for a pass over it (a log given as text: its text).
std::unique_ptr<contest::LogReader> openLog(const ExportLog& log);

// Reads the station file and the country file (each found without regard to
// letter case) and finds the log, ready for its first pass: a stream over
// the log, its records given to LogTotals. Throws FatalError naming a file
// that cannot be read.
ExportLog openExportLog(const std::string& stationFile, const std::string& logFile,
                        const std::string& countryFile, const ExportSettings& settings);

// Takes the log file's text and its records as contest/log_reader.h reads
// them (the title left out, each cut to 80 characters).
void setLogText(ExportLog& log, std::string text);

// The log ready for its first pass: the country file's lines and the
// settings taken, no stations found yet.
void prepareExportLog(ExportLog& log, const std::vector<std::string>& countryLines,
                      const ExportSettings& settings);

// The totals of the first pass over the log, record by record: the pass may
// write a file at the same time that needs none of them (the ADIF file).
// Every record of the stream in log order, then finish() with the stream.
class LogTotals {
 public:
  explicit LogTotals(ExportLog& log) : log_(log) {}
  void add(const ExportRecord& r);
  // The big squares, countries and stations the stream found, and the claim.
  void finish(RecordStream& stream);

 private:
  ExportLog& log_;
};

// The log prepared and its totals gathered in a pass of their own.
void fillExportLog(ExportLog& log, const std::vector<std::string>& countryLines,
                   const ExportSettings& settings);

}  // namespace exporter
