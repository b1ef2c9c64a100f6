#include "logger/station_bands.h"

#include <algorithm>
#include <cerrno>

#include "logger/entry_form.h"
#include "logger/messages.h"
#include "units/text/cp437.h"
#include "units/text/messages.h"
#include "units/text/settings.h"

namespace logger {
namespace {

// Notices of the station follow each other at this pace, so each can be read.
constexpr std::chrono::seconds kNoticePace{3};

void tellOperator(units::Console& con, std::string_view text) {
  const int column = con.cursorColumn(), row = con.cursorRow();
  const std::uint8_t attribute = con.attribute();
  con.lowIntensity();
  logger::showNotice(con, text);
  con.moveCursor(column, row);
  con.setAttribute(attribute);
}

// TARVIK_STATION_POLL: seconds from 1 to 60; unset or empty: 0, inotify
// where it works. A value not understood is named and left out.
int pollSetting(units::Console& con) {
  const char* value = units::setting(kStationPollSetting);
  if (value == nullptr || *value == '\0') return 0;
  char* end = nullptr;
  errno = 0;
  const long seconds = std::strtol(value, &end, 10);
  if (errno == 0 && *end == '\0' && seconds >= 1 && seconds <= kMaxPollSeconds)
    return static_cast<int>(seconds);
  tellOperator(
      con, units::utf8ToCp437(units::msg(kPollNotUnderstood, kStationPollSetting, value, kMaxPollSeconds)));
  return 0;
}

bool hasCall(std::string_view call) { return call.find_first_not_of(' ') != std::string_view::npos; }

const BandRecords* recordsOf(const StationBands& s, const StationBand& band) {
  return band.contest.own ? &s.own : band.records.get();
}

}  // namespace

std::vector<std::filesystem::path> startStation(units::Console& con, LoggerState& st) {
  StationBands& s = st.position.station;
  if (!mayFormStation(st.logFileName)) return {};
  std::vector<std::filesystem::path> others;
  for (const StationContest& c : findStation(st.logFileName)) {
    if (!c.own) others.push_back(stationLogPath(st.logFileName, c.name));
  }
  s.watch = std::make_unique<StationWatch>(st.logFileName, pollSetting(con));
  return others;
}

bool stationShown(const LoggerState& st) {
  const StationBands& s = st.position.station;
  return s.snapshot != nullptr && s.snapshot->bands.size() >= 2;
}

void takeInOwnLog(LoggerState& st) {
  StationBands& s = st.position.station;
  const long logged =
      std::min<long>(st.stationData.entryCounter - 1, static_cast<long>(st.logTable.entries.size()));
  // A log read anew (replaced or changed under the logger) is another table,
  // whose entries are another block: its records from the first.
  if (logged < s.ownUpTo || s.ownTable != st.logTable.entries.data()) {
    s.own = BandRecords{};
    s.ownUpTo = 0;
    s.ownTable = st.logTable.entries.data();
  }
  for (; s.ownUpTo < logged; ++s.ownUpTo) s.own.add(st.logTable.entries[static_cast<std::size_t>(s.ownUpTo)]);
}

bool noteStation(units::Console& con, LoggerState& st) {
  StationBands& s = st.position.station;
  if (!s.watch) return false;
  for (std::string& notice : s.watch->takeNotices()) s.notices.push_back(std::move(notice));
  const auto now = std::chrono::steady_clock::now();
  if (!s.notices.empty() && now >= s.nextNotice) {
    tellOperator(con, s.notices.front());
    s.notices.pop_front();
    s.nextNotice = now + kNoticePace;
  }
  bool changed = false;
  if (const std::uint64_t generation = s.watch->generation(); generation != s.generation) {
    s.generation = generation;
    s.snapshot = s.watch->snapshot();
    changed = true;
  }
  const long before = s.ownUpTo;
  takeInOwnLog(st);
  changed = changed || s.ownUpTo != before;
  // The last 60 minutes move on with the clock.
  if (st.currentQso.time != s.shownTime) {
    s.shownTime = st.currentQso.time;
    changed = true;
  }
  return changed && stationShown(st);
}

std::vector<BandMark> bandMarks(const LoggerState& st) {
  const StationBands& s = st.position.station;
  std::vector<BandMark> marks;
  const std::string& call = st.currentQso.call;
  if (!hasCall(call) || !s.snapshot) return marks;
  const bool ownWorked = s.own.find(call) != nullptr;
  for (const StationBand& band : s.snapshot->bands) {
    const BandRecords* records = recordsOf(s, band);
    const BandCall* found = records != nullptr ? records->find(call) : nullptr;
    BandMark mark{band.contest.label, band.contest.own, found != nullptr, "", false};
    if (found != nullptr && !mark.own) mark.locator = found->locator;
    mark.qsyChance = ownWorked && !mark.own && !mark.worked;
    marks.push_back(std::move(mark));
  }
  return marks;
}

std::optional<BandLocator> stationLocator(const LoggerState& st) {
  const StationBands& s = st.position.station;
  if (!hasCall(st.currentQso.call) || !s.snapshot) return std::nullopt;
  std::optional<BandLocator> latest;
  long latestMinute = -1;
  for (const StationBand& band : s.snapshot->bands) {
    const BandCall* found = band.records ? band.records->find(st.currentQso.call) : nullptr;
    if (found == nullptr || found->locator.empty() || found->minute < latestMinute) continue;
    latestMinute = found->minute;
    latest = BandLocator{found->locator, band.contest.label};
  }
  return latest;
}

std::vector<BandGlance> stationGlance(const LoggerState& st) {
  const StationBands& s = st.position.station;
  std::vector<BandGlance> glance;
  if (!s.snapshot) return glance;
  const long now = stampMinute(st.currentQso.date, st.currentQso.time);
  for (const StationBand& band : s.snapshot->bands) {
    BandGlance g{band.contest.label, band.contest.own, {}, {}};
    if (const BandRecords* records = recordsOf(s, band)) {
      if (now >= 0) g.hour = figuresSince(*records, now - 59, now);
      g.contest = {static_cast<long>(records->contacts.size()), records->points};
    }
    glance.push_back(std::move(g));
  }
  return glance;
}

}  // namespace logger
