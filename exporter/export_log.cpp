#include "exporter/export_log.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <unordered_map>
#include <vector>

#include "contest/call_key.h"
#include "contest/country_table.h"
#include "contest/flat_index.h"
#include "contest/locator.h"
#include "contest/log_record.h"
#include "exporter/messages.h"
#include "exporter/station_index.h"
#include "units/console/terminal_caps.h"
#include "units/files/case_insensitive_path.h"
#include "units/files/file_io.h"

namespace exporter {
namespace {

using contest::kRecord;
using contest::RecordColumn;

std::string_view column(std::string_view line, RecordColumn c) {
  if (line.size() < c.first) return {};
  return line.substr(c.first - 1, c.width);
}

std::string_view withoutBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// "DD.MM.YYYY" and "hh:mm" of a real day and time; `noSuchDay` set where both
// have their shape but name no real day or time.
std::optional<DateTime> dateTimeOf(std::string_view date, std::string_view time, bool& noSuchDay) {
  noSuchDay = false;
  if (date.size() != 10 || date[2] != '.' || date[5] != '.' || time.size() != 5 || time[2] != ':') {
    return std::nullopt;
  }
  std::string_view parts[] = {date.substr(0, 2), date.substr(3, 2), date.substr(6, 4), time.substr(0, 2),
                              time.substr(3, 2)};
  for (std::string_view p : parts) {
    if (!allDigits(p)) return std::nullopt;
  }
  DateTime t{number(parts[2]), number(parts[1]), number(parts[0]), number(parts[3]), number(parts[4])};
  using namespace std::chrono;
  year_month_day day{year{t.year}, month{static_cast<unsigned>(t.month)},
                     std::chrono::day{static_cast<unsigned>(t.day)}};
  if (!day.ok() || t.hour > 23 || t.minute > 59) {
    noSuchDay = true;
    return std::nullopt;
  }
  return t;
}

DateTime movedBack(const DateTime& t, int hours) {
  using namespace std::chrono;
  sys_days day = year_month_day{year{t.year}, month{static_cast<unsigned>(t.month)},
                                std::chrono::day{static_cast<unsigned>(t.day)}};
  minutes at =
      day.time_since_epoch() + std::chrono::hours{t.hour} + minutes{t.minute} - std::chrono::hours{hours};
  sys_days newDay = floor<days>(sys_time<minutes>{at});
  minutes inDay = at - newDay.time_since_epoch();
  year_month_day ymd{newDay};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(inDay.count() / 60),
          static_cast<int>(inDay.count() % 60)};
}

// Letters a-z in capitals; every other byte as it is.
std::string upperCaseAscii(std::string_view text) {
  std::string up(text);
  for (char& c : up) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return up;
}

bool isReport(std::string_view rst) {
  // R 1-5, S 1-9, T 1-9.
  return (rst.size() == 2 || rst.size() == 3) && rst[0] >= '1' && rst[0] <= '5' && rst[1] >= '1' &&
         rst[1] <= '9' && (rst.size() == 2 || (rst[2] >= '1' && rst[2] <= '9'));
}

std::optional<long> sentNumberOf(const ExportRecord& r) {
  return r.sentReport ? std::optional<long>(r.sentReport->number) : std::nullopt;
}

bool isSerialText(std::string_view digits) {
  if (digits.size() == 3) return digits != "000";
  return digits.size() >= 4 && digits.size() <= 6 && digits[0] != '0';
}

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

bool isCallShape(std::string_view call) {
  if (call.size() < 3 || call.size() > 14 || call.front() == '/' || call.back() == '/') return false;
  bool letter = false, digit = false;
  char before = 0;
  for (char c : call) {
    if (c == '/') {
      if (before == '/') return false;
    } else if (c >= 'A' && c <= 'Z') {
      letter = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else {
      return false;
    }
    before = c;
  }
  return letter && digit;
}

std::optional<SplitReport> splitSentReport(std::string_view text, int expected) {
  if (!allDigits(text)) return std::nullopt;
  std::optional<SplitReport> best;
  for (std::size_t rstLength : {std::size_t{3}, std::size_t{2}}) {
    if (text.size() <= rstLength) continue;
    std::string_view rst = text.substr(0, rstLength), serial = text.substr(rstLength);
    if (!isReport(rst) || !isSerialText(serial)) continue;
    SplitReport split{rst, number(serial), serial};
    if (split.number == expected) return split;
    // Without a match, the three-digit serial: far more contacts have one.
    if (!best || serial.size() == 3) best = split;
  }
  return best;
}

std::optional<SplitReport> splitReceivedReport(std::string_view text,
                                               std::optional<std::size_t> sentRstLength) {
  if (!allDigits(text)) return std::nullopt;
  std::optional<SplitReport> found;
  for (std::size_t rstLength : {std::size_t{3}, std::size_t{2}}) {
    if (text.size() < rstLength + 3 || text.size() > rstLength + 4) continue;
    std::string_view rst = text.substr(0, rstLength), digits = text.substr(rstLength);
    if (!isReport(rst)) continue;
    SplitReport split{rst, number(digits), digits};
    if (!found) {
      found = split;
    } else if (sentRstLength) {
      // Both fit: the sent report's shape decides, as both sides gave alike.
      if (rstLength == *sentRstLength) found = split;
    } else {
      found->eitherWay = true;  // nothing to decide by: the three-digit report, named
    }
  }
  if (found && sentRstLength) found->otherShape = found->rst.size() != *sentRstLength;
  return found;
}

ExportRecord splitExportRecord(std::string_view line, int serial, int utcOffsetHours) {
  ExportRecord r;
  r.serial = serial;
  r.line = line;
  // The fields as every reader takes them: never the duplicate mark.
  const std::string_view fields = contest::withoutDuplicateMark(line);
  r.date = withoutBlanks(column(fields, kRecord.date));
  r.time = withoutBlanks(column(fields, kRecord.time));
  r.call = withoutBlanks(column(fields, kRecord.call));
  r.sent = withoutBlanks(column(fields, kRecord.sent));
  r.received = withoutBlanks(column(fields, kRecord.received));
  r.locator = withoutBlanks(column(fields, kRecord.locator));
  r.marked = contest::isDuplicateRecord(line);
  r.rig = contest::recordRig(line);
  r.duplicate = r.marked;
  r.points = contest::recordPoints(line);
  r.at = dateTimeOf(r.date, r.time, r.noSuchDay);
  if (r.at && utcOffsetHours != 0) r.at = movedBack(*r.at, utcOffsetHours);
  r.sentReport = splitSentReport(r.sent, serial);
  r.receivedReport = splitReceivedReport(
      r.received, r.sentReport ? std::optional<std::size_t>(r.sentReport->rst.size()) : std::nullopt);
  return r;
}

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
  if (!duplicate || stations == nullptr) return {};
  std::string firstCall;
  stations->appendCall(firstCall, station);
  std::string name;
  appendContactName(name, firstCall, stations->sentNumber(station), firstOfStation);
  return name;
}

bool ExportRecord::repeatedLine() const {
  return duplicate && stations != nullptr && stations->sameLine(station, line);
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
  explicit State(const ExportLog& log) : first(log.countryLines), stations(log.stations) {
    std::string ownLocator = contest::foldLocator(log.station.ownLocator);
    ownKnown = contest::isLocatorShape(ownLocator);
    own = contest::locatorToPosition(ownLocator);
    if (!stations) {
      ownStations = std::make_shared<StationIndex>();
      stations = ownStations;
    }
  }
  FirstContacts first;
  bool ownKnown = false;
  contest::Position own;
  std::shared_ptr<const StationIndex> stations;
  std::shared_ptr<StationIndex> ownStations;  // where the stream finds the stations itself

  // Whether the record repeats a station; a repeat is told where the
  // station's first contact is kept.
  void seeStation(ExportRecord& r) {
    std::uint32_t station = StationIndex::kNone;
    if (ownStations) {
      std::string_view key = contest::callKey(r.callText);
      station = ownStations->find(key);
      if (station == StationIndex::kNone)
        station = ownStations->add(key, r.serial, sentNumberOf(r), r.call, r.line);
      ownStations->noteRecord(r.serial, station);
    } else {
      station = stations->stationOf(r.serial);
    }
    r.duplicate = station != StationIndex::kNone && stations->serial(station) != r.serial;
    if (!r.duplicate) return;
    r.firstOfStation = stations->serial(station);
    r.stations = stations.get();
    r.station = station;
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
    auto found = reaches.find(packed);
    if (found != reaches.end()) return found->second;
    if (reaches.size() >= kMaxReaches) reaches.clear();
    const contest::Position partner = contest::locatorToPosition(wwl);
    const contest::ContactReach reach = contest::reachBetween(rules, own, partner);
    const Reach both{reach.km, reach.points,
                     contest::reachBetween(contest::loggerRules(), own, partner).points};
    reaches.emplace(packed, both);
    return both;
  }
  static constexpr std::size_t kMaxReaches = 1 << 16;
  std::unordered_map<std::uint64_t, Reach> reaches;
};

RecordStream::RecordStream(const ExportLog& log)
    : log_(log),
      reader_(log.logPath.empty() ? std::make_unique<contest::LogReader>(std::string_view(log.text))
                                  : std::make_unique<contest::LogReader>(log.logPath)),
      state_(new State(log)) {}

RecordStream::~RecordStream() { delete state_; }

std::vector<WorkedSquareCount> RecordStream::takeSquares() { return std::move(state_->first.squares); }

int RecordStream::countryCount() const { return state_->first.countryCount; }

std::vector<std::string> RecordStream::workedCountryNames() const { return state_->first.workedNames(); }

std::shared_ptr<const StationIndex> RecordStream::takeStations() { return std::move(state_->ownStations); }

const ExportRecord* RecordStream::next() {
  std::string_view line;
  for (;;) {
    if (!reader_->nextLine(line)) return nullptr;
    if (titleDone_) break;
    titleDone_ = true;
  }
  State& st = *state_;
  ExportRecord& r = record_;
  r = splitExportRecord(line, ++serial_, log_.settings.utcOffsetHours);
  if (r.line.find_first_not_of(' ') == std::string_view::npos) {
    r.kind = RecordKind::NoContact;
    return &r;
  }
  r.callText = upperCaseAscii(r.call);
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
  if (log_.settings.period) r.inPeriod = log_.settings.period->contains(*r.at);
  State::Reach reach{0, 0, 0};
  if (st.ownKnown && !r.wwl.empty()) {
    reach = st.reachOf(r.wwl, log_.settings.rules);
    r.distanceKm = reach.km;
  }
  st.seeStation(r);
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
  if (r.valid()) {
    r.newSquare = st.first.newSquare(r.wwl);
    r.newCountry = st.first.newCountry(column(r.line, contest::kCallPiece));
  }
  return &r;
}

void fillExportLog(ExportLog& log, const std::vector<std::string>& countryLines,
                   const ExportSettings& settings) {
  log.countryLines = countryLines;
  log.settings = settings;
  log.ownLocatorKnown = contest::isLocatorShape(log.station.ownLocator);
  log.stations.reset();
  RecordStream stream(log);
  while (const ExportRecord* record = stream.next()) {
    const ExportRecord& r = *record;
    ++log.recordCount;
    if (r.points) log.allPoints += *r.points;
    if (!r.written()) continue;
    ++log.writtenCount;
    if (!r.inEdi()) ++log.outOfPeriodCount;
    if (r.scoreDiffers) ++log.differingScores;
    if (r.countsForLogger()) {
      ++log.loggerCount;
      log.loggerPoints += r.loggerScore;
    }
    if (!r.inEdi()) continue;
    ++log.ediCount;
    if (!log.earliest || *r.at < *log.earliest) log.earliest = r.at;
    if (!log.latest || *log.latest < *r.at) log.latest = r.at;
    if (!log.firstDay) log.firstDay = r.at;
    log.lastDay = r.at;
    if (!r.valid()) continue;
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
  log.squares = stream.takeSquares();
  log.squareCount = static_cast<int>(log.squares.size());
  log.countryCount = stream.countryCount();
  log.countryNames = stream.workedCountryNames();
  log.stations = stream.takeStations();
  log.claim = contest::claimOf(log.settings.rules, log.validPoints, log.squareCount, log.countryCount);
}

ExportLog readExportLog(const std::string& stationFile, const std::string& logFile,
                        const std::string& countryFile, const ExportSettings& settings) {
  ExportLog log;
  log.station =
      contest::readStationTexts(units::findPathIgnoringCase(stationFile), contest::kLoggerTextLengths);
  log.logPath = units::findPathIgnoringCase(logFile);
  std::vector<std::string> countryLines =
      contest::countryFileText(units::readLines(units::findPathIgnoringCase(countryFile)));
  fillExportLog(log, countryLines, settings);
  return log;
}

}  // namespace exporter
