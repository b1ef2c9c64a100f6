#include "exporter/export_log.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "contest/call_key.h"
#include "contest/country_table.h"
#include "contest/flat_index.h"
#include "contest/locator.h"
#include "contest/log_record.h"
#include "exporter/messages.h"
#include "exporter/number_text.h"
#include "exporter/record_split.h"
#include "exporter/station_index.h"
#include "units/console/terminal_caps.h"
#include "units/files/case_insensitive_path.h"
#include "units/files/file_io.h"

namespace exporter {
namespace {

using contest::kRecord;

// The first contact in each big square and country, among the valid ones.
class FirstContacts {
 public:
  explicit FirstContacts(const std::vector<std::string>& countryLines) {
    contest::fillCountryTable(countries_, countryLines);
    worked_.assign(countrySlots(), false);
  }

  // Counts the contact in its big square (a locator of a locator's shape, in
  // capitals); true for the square's first.
  bool newSquare(std::string_view locator) {
    std::uint64_t key = 1ull << 32;
    for (std::size_t i = 0; i < 4; ++i)
      key |= std::uint64_t(static_cast<unsigned char>(locator[i])) << (8 * i);
    std::uint32_t& place = squares_.insert(key);
    if (place != contest::FlatIndex::kNone) {
      ++squares[place].contacts;
      return false;
    }
    place = static_cast<std::uint32_t>(squares.size());
    squares.push_back({std::string(locator.substr(0, 4)), 1});
    return true;
  }

  // The call piece exactly as the evaluator tallies it; which countries it
  // matches depends only on its first three characters.
  bool newCountry(std::string_view callPiece) {
    std::string_view beginning = callPiece.substr(0, 3);
    // The length goes into the key above the three character bytes, so a beginning of two
    // characters cannot equal one of three.
    std::uint64_t key = std::uint64_t{beginning.size() + 1} << 24;
    for (std::size_t i = 0; i < beginning.size(); ++i) {
      key |= std::uint64_t{static_cast<unsigned char>(beginning[i])} << (8 * i);
    }
    std::uint32_t& place = matchesByBeginning_.insert(key);
    if (place == contest::FlatIndex::kNone) {
      place = static_cast<std::uint32_t>(matches_.size());
      matches_.push_back(matchedCountries(callPiece));
    }
    bool fresh = false;
    // A call can match several countries. The loop does not stop at the first new one, because
    // each has to be marked and counted.
    for (std::uint32_t c : matches_[place]) {
      if (!worked_[c]) {
        worked_[c] = true;
        ++countryCount;
        fresh = true;
      }
    }
    return fresh;
  }

  // The names of the worked countries, in the country file's order.
  std::vector<std::string> workedNames() const {
    std::vector<std::string> names;
    for (std::size_t c = 0; c < worked_.size(); ++c) {
      if (worked_[c]) names.push_back(countries_.countries[c].name);
    }
    return names;
  }

  std::vector<WorkedSquareCount> squares;
  int countryCount = 0;

 private:
  std::size_t countrySlots() const { return countries_.countries.size(); }
  std::int64_t tally(std::size_t c) const { return countries_.countries[c].tally; }

  // Finds the matches by letting the evaluator's own tally run and comparing the counts before and
  // after. The tallies in the table keep growing, so only their differences mean anything.
  std::vector<std::uint32_t> matchedCountries(std::string_view callPiece) {
    std::vector<std::int64_t> before(countrySlots());
    for (std::size_t c = 0; c < before.size(); ++c) before[c] = tally(c);
    contest::tallyCountries(countries_, callPiece);
    std::vector<std::uint32_t> matched;
    for (std::size_t c = 0; c < before.size(); ++c) {
      if (tally(c) != before[c]) matched.push_back(static_cast<std::uint32_t>(c));
    }
    return matched;
  }

  contest::CountryTable countries_;
  std::vector<bool> worked_;
  contest::FlatIndex matchesByBeginning_;  // packed beginning -> place in matches_
  std::vector<std::vector<std::uint32_t>> matches_;
  contest::FlatIndex squares_;
};

}  // namespace

// A RecordStream reads this text only while logPath is empty.
void setLogText(ExportLog& log, std::string text) { log.text = std::move(text); }

// Written into `out` piece by piece: a log of many repeats names a first
// contact on nearly every line of the check.
void appendContactName(std::string& out, std::string_view call, std::optional<long> sentNumber, int serial) {
  // Printable ASCII is its own glyph in code page 437.
  std::string glyphs;
  std::string_view shown = call;
  if (std::any_of(call.begin(), call.end(), [](char c) { return c < ' ' || c > '~'; })) {
    for (char c : call) {
      if (c >= ' ' && c <= '~') {
        glyphs += c;
      } else {
        units::appendTerminalGlyph(glyphs, static_cast<std::uint8_t>(c));
      }
    }
    shown = glyphs;
  }
  if (sentNumber) {
    const std::string number = contest::serialText(*sentNumber);
    if (call.empty()) {
      units::appendMsg(out, kContactBySerialNoCall, number);
    } else {
      units::appendMsg(out, kContactBySerial, number, shown);
    }
  } else if (call.empty()) {
    units::appendMsg(out, kContactByLineNoCall, serial);
  } else {
    units::appendMsg(out, kContactByLine, serial, shown);
  }
}

std::string ExportRecord::firstContact() const {
  std::string name;
  appendFirstContact(name);
  return name;
}

void ExportRecord::appendFirstContact(std::string& out) const {
  if (!duplicate || stations == nullptr) return;
  std::string firstCall;
  stations->appendCall(firstCall, station);
  appendContactName(out, firstCall, stations->sentNumber(station), firstOfStation);
}

std::string contactOf(const ExportRecord& r) {
  std::string name;
  appendContactName(name, r.call, sentNumberOf(r), r.serial);
  return name;
}

// What a stream keeps from record to record: the own position, the first
// contacts per big square and country, and each station's first contact
// (found by the stream itself, or the log's from its first pass).
struct RecordStream::State {
  // Where `decides` is false, the records are only split: nothing kept from
  // record to record but the reaches.
  explicit State(const ExportLog& log, bool decides = true)
      : stations(log.stations), marks(log.firstMarks.get()) {
    std::string ownLocator = contest::foldLocator(log.station.ownLocator);
    ownKnown = contest::isLocatorShape(ownLocator);
    own = contest::locatorToPosition(ownLocator);
    if (!decides) return;
    if (!stations) {
      ownStations = std::make_shared<StationIndex>();
      stations = ownStations;
      ownMarks = std::make_shared<std::vector<std::uint8_t>>();
      marks = nullptr;
    }
    if (marks == nullptr) first = std::make_unique<FirstContacts>(log.countryLines);
  }
  // Room for every station the log can hold, so that a log of a million
  // stations never moves its stations from one growing table to the next.
  void reserveStations(const contest::LogReader& reader) {
    constexpr std::uint64_t kShortestContact = 26;  // "15.06.2024  14:01   DL1ABC"
    const auto records = static_cast<std::size_t>(reader.end().recordsEnd / kShortestContact);
    if (ownStations) ownStations->reserve(records);
    if (ownMarks) ownMarks->reserve(records + 1);
  }

  // Whether the valid record is the first in its big square and in a
  // country: found here in the first pass, taken from its marks later.
  void seeFirsts(ExportRecord& r) {
    const auto at = static_cast<std::size_t>(r.serial);
    if (marks != nullptr) {
      const std::uint8_t m = at < marks->size() ? (*marks)[at] : 0;
      r.newSquare = (m & kFirstInSquare) != 0;
      r.newCountry = (m & kFirstInCountry) != 0;
      return;
    }
    r.newSquare = first->newSquare(r.wwl);
    r.newCountry = first->newCountry(contest::pieceOf(r.line, contest::kCallPiece));
    if (!ownMarks) return;
    if (at >= ownMarks->size()) ownMarks->resize(at + 1, 0);
    (*ownMarks)[at] =
        static_cast<std::uint8_t>((r.newSquare ? kFirstInSquare : 0) | (r.newCountry ? kFirstInCountry : 0));
  }

  // Where the stream finds the stations itself: the line after the current
  // one, read ahead with its call key, so that its station's place in the
  // index is fetched into the cache while the current record is decided (a
  // log of a million stations misses the cache at nearly every look-up).
  struct HeldLine {
    std::string line, call;
    StationIndex::Probe probe;
  };
  HeldLine held[2];
  int current = 0;
  bool started = false, aheadHeld = false;

  void hold(int slot, std::string_view line) {
    HeldLine& h = held[slot];
    h.line.assign(line);
    assignUpperCase(h.call, callColumn(h.line));
    h.probe = ownStations->probe(contest::callKey(h.call));
  }

  // The stream's next line; where the stream finds the stations, with the
  // look-up of its call made ready a line ahead.
  bool nextLine(RecordStream& stream, std::string_view& line, StationIndex::Probe& probe) {
    if (!ownStations) return stream.nextLine(line);
    if (!started) {
      started = true;
      aheadHeld = stream.nextLine(line);
      if (aheadHeld) hold(0, line);
    }
    if (!aheadHeld) return false;
    line = held[current].line;
    probe = held[current].probe;
    current ^= 1;
    std::string_view ahead;
    aheadHeld = stream.nextLine(ahead);
    if (aheadHeld) hold(current, ahead);
    return true;
  }

  std::unique_ptr<FirstContacts> first;  // where the stream finds them itself
  bool ownKnown = false;
  contest::Position own;
  std::shared_ptr<const StationIndex> stations;
  std::shared_ptr<StationIndex> ownStations;  // where the stream finds the stations itself
  const std::vector<std::uint8_t>* marks;     // the first pass's marks by serial
  std::shared_ptr<std::vector<std::uint8_t>> ownMarks;

  // Whether the record repeats a station (its call key's look-up made
  // ready by `probe` where the stream finds the stations itself); a repeat is
  // told where the station's first contact is kept.
  void seeStation(ExportRecord& r, const StationIndex::Probe& probe) {
    std::uint32_t station = StationIndex::kNone;
    if (ownStations) {
      station = ownStations->findOrAdd(probe, r.serial, sentNumberOf(r), r.call);
      ownStations->noteRecord(r.serial, station);
    } else {
      station = stations->stationOf(r.serial);
    }
    r.duplicate = false;
    if (station == StationIndex::kNone) return;
    r.stations = stations.get();
    r.station = station;
    r.duplicate = stations->serial(station) != r.serial;
    if (r.duplicate) r.firstOfStation = stations->serial(station);
  }

  // The distance and the points to a partner's locator (folded, of a
  // locator's shape) by the contest's rules, and the points by the logger's,
  // computed once per locator: contests work the same squares again and
  // again. The cache is emptied when it grows large.
  struct Reach {
    long km, points, loggerPoints;
  };
  Reach reachOf(const std::string& wwl, const contest::ContestRules& rules) {
    std::uint64_t packed = 0;
    for (char c : wwl) packed = packed << 8 | static_cast<unsigned char>(c);
    std::uint32_t& place = reachPlaces.insert(packed);
    if (place != contest::FlatIndex::kNone) return reaches[place];
    const contest::Position partner = contest::locatorToPosition(wwl);
    const contest::ContactReach reach = contest::reachBetween(rules, own, partner);
    const Reach both{reach.km, reach.points,
                     contest::reachBetween(contest::loggerRules(), own, partner).points};
    if (reaches.size() >= kMaxReaches) {
      reachPlaces.clear();
      reaches.clear();
      reachPlaces.insert(packed) = 0;
    } else {
      place = static_cast<std::uint32_t>(reaches.size());
    }
    reaches.push_back(both);
    return both;
  }
  static constexpr std::size_t kMaxReaches = 1 << 16;
  contest::FlatIndex reachPlaces;  // packed locator -> place in reaches
  std::vector<Reach> reaches;
};

std::unique_ptr<contest::LogReader> openLog(const ExportLog& log) {
  if (log.logPath.empty()) return std::make_unique<contest::LogReader>(std::string_view(log.text));
  return std::make_unique<contest::LogReader>(log.logPath);
}

RecordStream::RecordStream(const ExportLog& log)
    : log_(log), settings_(log.settings), reader_(openLog(log)), state_(std::make_unique<State>(log)) {
  state_->reserveStations(*reader_);
}

RecordStream::RecordStream(const ExportLog& log, std::unique_ptr<contest::LogReader> reading)
    : log_(log), settings_(log.settings), reader_(std::move(reading)), state_(std::make_unique<State>(log)) {
  state_->reserveStations(*reader_);
}

RecordStream::RecordStream(const ExportLog& log, LineSource lines, Making making)
    : log_(log), settings_(log.settings), lines_(std::move(lines)), splitOnly_(making == Making::SplitOnly) {
  state_ = std::make_unique<State>(log, !splitOnly_);
}

std::unique_ptr<contest::LogReader> RecordStream::takeReading(LineSource lines) {
  lines_ = std::move(lines);
  return std::move(reader_);
}

RecordStream::~RecordStream() = default;

std::vector<WorkedSquareCount> RecordStream::takeSquares() {
  return state_->first ? std::move(state_->first->squares) : std::vector<WorkedSquareCount>();
}

int RecordStream::countryCount() const { return state_->first ? state_->first->countryCount : 0; }

std::vector<std::string> RecordStream::workedCountryNames() const {
  return state_->first ? state_->first->workedNames() : std::vector<std::string>();
}

std::shared_ptr<const StationIndex> RecordStream::takeStations() { return std::move(state_->ownStations); }

std::shared_ptr<const std::vector<std::uint8_t>> RecordStream::takeFirstMarks() {
  return std::move(state_->ownMarks);
}

bool RecordStream::nextLine(std::string_view& line) {
  for (;;) {
    if (!(reader_ ? reader_->nextLine(line) : lines_(line))) return false;
    if (titleDone_) return true;
    titleDone_ = true;
  }
}

const ExportRecord* RecordStream::next() {
  State& st = *state_;
  std::string_view line;
  StationIndex::Probe probe;
  if (!st.nextLine(*this, line, probe)) return nullptr;
  ExportRecord& r = record_;
  splitColumns(r, line, ++serial_);
  assignUpperCase(r.callText, r.call);
  splitValues(r, settings_.utcOffsetHours);
  if (r.line.find_first_not_of(' ') == std::string_view::npos) {
    r.kind = RecordKind::NoContact;
    return &r;
  }
  if (!r.at || !isCallShape(r.callText)) {
    r.kind = RecordKind::LeftOut;
    return &r;
  }
  // Folded once; the shape is the same in either case.
  if (r.locator.size() == contest::kLocatorLength) {
    r.wwl.assign(r.locator);
    for (char& c : r.wwl) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (!contest::isLocatorShape(r.wwl)) r.wwl.clear();
  }
  if (settings_.period) r.inPeriod = settings_.period->contains(*r.at);
  State::Reach reach{0, 0, 0};
  if (st.ownKnown && !r.wwl.empty()) {
    reach = st.reachOf(r.wwl, settings_.rules);
    r.distanceKm = reach.km;
  }
  if (splitOnly_) return &r;
  st.seeStation(r, probe);
  if (!r.countsForLogger()) {
    r.score = r.loggerScore = 0;
  } else if (st.ownKnown) {
    r.loggerScore = reach.loggerPoints;
    r.score = r.valid() ? reach.points : 0;
    r.scoreDiffers = r.points != r.loggerScore;
  } else {
    // No own position to compute from: the log's points.
    r.loggerScore = r.points.value_or(0);
    r.score = r.valid() ? r.loggerScore : 0;
  }
  if (r.valid()) st.seeFirsts(r);
  return &r;
}

void prepareExportLog(ExportLog& log, const std::vector<std::string>& countryLines,
                      const ExportSettings& settings) {
  log.countryLines = countryLines;
  log.settings = settings;
  log.ownLocatorKnown = contest::isLocatorShape(log.station.ownLocator);
  log.stations.reset();
  log.firstMarks.reset();
}

void LogTotals::add(const ExportRecord& r) {
  ExportLog& log = log_;
  ++log.recordCount;
  if (r.points) log.allPoints += *r.points;
  if (!r.written()) return;
  ++log.writtenCount;
  if (!r.inEdi()) ++log.outOfPeriodCount;
  if (r.scoreDiffers) ++log.differingScores;
  if (r.countsForLogger()) {
    ++log.loggerCount;
    log.loggerPoints += r.loggerScore;
  }
  if (!r.inEdi()) return;
  ++log.ediCount;
  if (!log.earliest || *r.at < *log.earliest) log.earliest = r.at;
  if (!log.latest || *log.latest < *r.at) log.latest = r.at;
  if (!log.firstDay) log.firstDay = r.at;
  log.lastDay = r.at;
  if (!r.valid()) return;
  ++log.validCount;
  log.validPoints += r.score;
  // Without an own position the km are not known: the points stand for them.
  const long km = r.distanceKm.value_or(r.score);
  if (!log.longest || km > log.longest->km) log.longest = LongestContact{r.serial, r.callText, r.wwl, km};
  // A valid contact is its station's first: each call and locator is there once.
  if (log.places.size() < kMapPlaces) {
    log.places.push_back({r.serial, r.callText, r.wwl, km});
  } else {
    ++log.placesLeftOut;
  }
}

void LogTotals::finish(RecordStream& stream) {
  ExportLog& log = log_;
  log.squares = stream.takeSquares();
  log.squareCount = static_cast<int>(log.squares.size());
  log.countryCount = stream.countryCount();
  log.countryNames = stream.workedCountryNames();
  log.stations = stream.takeStations();
  log.firstMarks = stream.takeFirstMarks();
  log.claim = contest::claimOf(log.settings.rules, log.validPoints, log.squareCount, log.countryCount);
}

void fillExportLog(ExportLog& log, const std::vector<std::string>& countryLines,
                   const ExportSettings& settings) {
  prepareExportLog(log, countryLines, settings);
  RecordStream stream(log);
  LogTotals totals(log);
  while (const ExportRecord* r = stream.next()) totals.add(*r);
  totals.finish(stream);
}

ExportLog openExportLog(const std::string& stationFile, const std::string& logFile,
                        const std::string& countryFile, const ExportSettings& settings) {
  ExportLog log;
  log.station =
      contest::readStationTexts(units::findPathIgnoringCase(stationFile), contest::kLoggerTextLengths);
  log.logPath = units::findPathIgnoringCase(logFile);
  std::vector<std::string> countryLines =
      contest::countryFileText(units::readLines(units::findPathIgnoringCase(countryFile)));
  prepareExportLog(log, countryLines, settings);
  return log;
}

}  // namespace exporter
