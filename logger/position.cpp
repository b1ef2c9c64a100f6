#include "logger/position.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

#include "contest/locator.h"
#include "contest/log_record.h"
#include "contest/scoring.h"
#include "logger/classify.h"
#include "logger/entry_form.h"
#include "logger/locator.h"
#include "logger/messages.h"
#include "logger/rig_form.h"
#include "logger/side_file.h"
#include "logger/station_bands.h"
#include "logger/station_panel.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"
#include "units/text/settings.h"

namespace logger {
namespace {

constexpr const char* kMasterScp = "/usr/share/hamradio-files/MASTER.SCP";
constexpr std::size_t kNoticeWidth = 71;  // the message row, up to the window's last but one column
// Two columns on rows 8 to 13 make 12 slots.
constexpr std::size_t kOfferSlots = kOffersPerRow * (kOffersBottom - kOffersTop + 1);
constexpr int kKeyRows = 2;  // F2 and F7 each on a row of its own, from the last row up

constexpr std::uint8_t kLabelAttribute = kAreaLabel;
constexpr std::uint8_t kValueAttribute = kAreaValue;
constexpr std::uint8_t kWorkedAttribute = kAreaWorked;

const char* env(const char* name) { return units::setting(name); }

void showNotice(units::Console& con, std::string text) {
  // Padding to the full width wipes a longer notice left in the row, and a longer text is cut.
  text.resize(kNoticeWidth, ' ');
  const int column = con.cursorColumn(), row = con.cursorRow();
  const std::uint8_t attribute = con.attribute();
  con.lowIntensity();
  con.moveCursor(kMessageColumn, kMessageRow);
  con.write(text);
  con.moveCursor(column, row);
  con.setAttribute(attribute);
}

using Piece = AreaPiece;

void drawRow(units::Console& con, int row, const std::vector<Piece>& pieces) {
  drawAreaRow(con, row, pieces);
}

// Record fields are padded to their columns, so calls are compared, looked up and stored without
// blanks.
std::string callWithoutBlanks(std::string_view piece) {
  std::string call;
  for (char c : piece)
    if (c != ' ') call += c;
  return call;
}

// The records logged since the last look: the worked calls and the longest.
void takeInLog(LoggerState& st) {
  PositionState& p = st.position;
  const long logged =
      std::min<long>(st.stationData.entryCounter - 1, static_cast<long>(st.logTable.entries.size()));
  for (; p.workedUpTo < logged; ++p.workedUpTo) {
    const std::string& record = st.logTable.entries[static_cast<std::size_t>(p.workedUpTo)];
    const contest::LogLineFields pieces = contest::splitLogLine(record);
    std::string call = callWithoutBlanks(pieces.call);
    if (contest::isDuplicateRecord(record)) {
      p.worked.insert(std::move(call));
      continue;
    }
    // The longest by its km, computed from the locators: points are another
    // value, even where the logger's rule makes them equal.
    if (contest::countsAsContact(record)) {
      const contest::Position own{st.ownLongitude, st.ownLatitude};
      const contest::Position partner = contest::locatorToPosition(contest::foldLocator(pieces.locator));
      const long km = contest::reachBetween(contest::loggerRules(), own, partner).km;
      if (km > p.longestKm) {
        p.longestKm = km;
        p.longestCall = call;
        p.longestLocator = std::string(pieces.locator);
      }
    }
    p.worked.insert(std::move(call));
  }
}

// Minutes since 1 March of year 0 of "DD.MM.YYYY" and "hh:mm"; -1 without.
long minuteOf(std::string_view date, std::string_view time) {
  // Reads exactly n digits from a fixed column; a short text or another character gives -1, which
  // the check below turns into "no time".
  auto number = [](std::string_view s, std::size_t at, std::size_t n) {
    long v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (i >= s.size() || s[i] < '0' || s[i] > '9') return -1L;
      v = v * 10 + (s[i] - '0');
    }
    return v;
  };
  const long day = number(date, 0, 2), month = number(date, 3, 2), year = number(date, 6, 4);
  const long hour = number(time, 0, 2), minute = number(time, 3, 2);
  if (day < 0 || month < 1 || year < 0 || hour < 0 || minute < 0) return -1;
  // Counting the year from March puts the leap day at its end, so January and February belong to
  // the year before. (153 * m + 2) / 5 gives the days before month m: 0 for March, 31 for April,
  // 61 for May. 29.02.2024 becomes y = 2023, m = 11 and 01.03.2024 becomes y = 2024, m = 0, which
  // come out exactly one day apart.
  const long y = month <= 2 ? year - 1 : year;
  const long m = month <= 2 ? month + 9 : month - 3;
  const long days = 365 * y + y / 4 - y / 100 + y / 400 + (153 * m + 2) / 5 + day - 1;
  return (days * 24 + hour) * 60 + minute;
}

struct Glance {
  int contacts = 0;
  long points = 0;
};

// The contacts and points of the last 60 minutes by the clock the records
// were stamped with; the log is in time order, so the look goes back only
// that far.
Glance lastHour(const LoggerState& st) {
  Glance g;
  // The current contact's date and time serve as the clock; while they are unreadable the figures
  // stay 0.
  const long now = minuteOf(st.currentQso.date, st.currentQso.time);
  if (now < 0) return g;
  const long logged =
      std::min<long>(st.stationData.entryCounter - 1, static_cast<long>(st.logTable.entries.size()));
  for (long i = logged - 1; i >= 0; --i) {
    const std::string& record = st.logTable.entries[static_cast<std::size_t>(i)];
    const std::string_view r(record);
    // The date fills columns 0 to 9 and the time starts at 12. The size check matters because
    // substr throws when its start lies past the end.
    const long at = minuteOf(r.substr(0, std::min<std::size_t>(r.size(), 10)),
                             r.size() > 12 ? r.substr(12, 5) : std::string_view{});
    // An unreadable stamp, or one later than now, is passed over without ending the walk.
    if (at < 0 || at > now) continue;
    // A contact of 12:00 still counts at 12:59 and drops out at 13:00.
    if (now - at >= 60) break;
    ++g.contacts;
    // A duplicate counts as a contact but adds no points.
    if (!contest::isDuplicateRecord(record)) g.points += contest::recordPoints(record).value_or(0);
  }
  return g;
}

std::string degreesText(int degrees) { return bearingText(degrees); }

void drawRotator(units::Console& con, LoggerState& st) {
  if (!st.position.rotator) return;
  const units::RotatorView& v = st.position.shownRotator;
  if (!v.on) {
    drawRow(con, kRotatorRow,
            {{screenText(kAntennaLabel), kLabelAttribute}, {screenText(kAntennaOff), kValueAttribute}});
    return;
  }
  const std::string heading = v.heading ? degreesText(*v.heading) : "---";
  const bool turning = v.target && v.target != v.heading;
  drawRow(con, kRotatorRow,
          {{screenText(kAntennaLabel), kLabelAttribute},
           {heading, kValueAttribute},
           {turning ? screenText(kAntennaTarget) : "", kLabelAttribute},
           {turning ? degreesText(*v.target) : "", kValueAttribute}});
}

// An empty list of pieces blanks the row, so the locator of the call before does not linger.
void drawEarlier(units::Console& con, const LoggerState& st) {
  if (st.position.earlier)
    drawRow(con, kEarlierRow, {{earlierText(*st.position.earlier), kValueAttribute}});
  else
    drawRow(con, kEarlierRow, {});
}

void drawOffers(units::Console& con, LoggerState& st) {
  const PositionState& p = st.position;
  if (p.offers.empty() && drawStationRows(con, st)) return;
  for (int row = kOffersTop; row <= kOffersBottom; ++row) {
    std::vector<Piece> pieces;
    for (std::size_t column = 0; column < kOffersPerRow; ++column) {
      const std::size_t i = static_cast<std::size_t>(row - kOffersTop) * kOffersPerRow + column;
      std::string slot(kOfferWidth, ' ');
      std::uint8_t attribute = kLabelAttribute;
      if (i < p.offers.size()) {
        const std::string& call = p.offers[i];
        const bool exact = call == p.offeredFor;
        const bool worked = p.worked.count(call) > 0;
        std::string text = std::string(1, exact ? '\xAF' : ' ') + call.substr(0, kOfferWidth - 3);
        if (worked) text += '*';
        slot.replace(0, text.size(), text);
        attribute = worked ? kWorkedAttribute : exact ? kValueAttribute : kLabelAttribute;
      }
      pieces.push_back({slot, attribute});
    }
    drawRow(con, row, pieces);
  }
}

void drawGlance(units::Console& con, LoggerState& st) {
  takeInLog(st);
  const Glance g = lastHour(st);
  drawRow(con, kGlanceRow,
          {{screenText(kLastHourLabel), kLabelAttribute},
           {lastHourFigures(g.contacts, g.points), kValueAttribute}});
  const PositionState& p = st.position;
  const std::string label = screenText(kLongestLabel);
  std::string longest;
  if (p.longestKm > 0) {
    // The label and the km always stand. What does not fit is cut from the
    // locator's end (down to its big square), then from the call's, each cut
    // shown by a dot.
    const std::string km = std::to_string(p.longestKm) + " km";
    std::string call = p.longestCall, locator = p.longestLocator;
    const std::size_t room = static_cast<std::size_t>(kPositionWidth) - label.size();
    auto length = [&] { return call.size() + 1 + locator.size() + 1 + km.size(); };
    if (length() > room && locator.size() > 5) {
      locator.resize(4);
      locator += '.';
    }
    if (length() > room && call.size() > 2) {
      const std::size_t over = length() - room;
      call.resize(call.size() > over + 2 ? call.size() - over - 1 : 1);
      call += '.';
    }
    longest = call + " " + locator + " " + km;
  }
  drawRow(con, kLongestRow, {{label, kLabelAttribute}, {longest, kValueAttribute}});
  st.position.glanceTime = st.currentQso.time;
}

// The locator F2 takes for the call: the one it gave on another band of the
// station, else its earlier one; with the band it was given on, if any, for
// the question.
struct OfferedLocator {
  std::string locator, band;
};

std::optional<OfferedLocator> offeredLocator(const LoggerState& st) {
  if (std::optional<BandLocator> band = stationLocator(st)) return OfferedLocator{band->locator, band->label};
  if (st.position.earlier) return OfferedLocator{st.position.earlier->locator, ""};
  return std::nullopt;
}

void drawKeys(units::Console& con, const LoggerState& st) {
  std::vector<std::pair<const char*, const char*>> keys;
  if (offeredLocator(st)) keys.emplace_back("F2", kKeyTakeLocator);
  if (st.position.rotator) keys.emplace_back("F7", kKeyTurnAntenna);
  int row = kPositionBottom - kKeyRows + 1;
  for (int blank = kKeyRows - static_cast<int>(keys.size()); blank > 0; --blank) drawRow(con, row++, {});
  for (const auto& [key, what] : keys)
    drawRow(con, row++, {{key, kValueAttribute}, {screenText(what), kLabelAttribute}});
}

// Draws in the form window and leaves the cursor and attribute as found.
template <class Draw>
void keepingCursor(units::Console& con, Draw draw) {
  const int column = con.cursorColumn(), row = con.cursorRow();
  const std::uint8_t attribute = con.attribute();
  draw();
  con.moveCursor(column, row);
  con.setAttribute(attribute);
}

// The call file is opened at once and read in the background: MASTER.SCP's
// 85,000 calls would hold up the form by some tens of milliseconds. A file
// that is none (a folder, a FIFO, a device) or too large is named and left out.
void loadCallFile(units::Console& con, LoggerState& st) {
  const char* setting = env("TARVIK_CALLS");
  const std::string path = setting != nullptr ? setting : kMasterScp;
  if (path.empty()) return;
  const SideFile file = openSideFile(path);
  if (file.fault != SideFileFault::None) {
    // Without the setting, hamradio-files may just not be installed.
    if (setting != nullptr || file.fault != SideFileFault::Missing)
      showNotice(con, sideFileNotice(file.fault, path, kNoticeWidth));
    return;
  }
  st.position.callFilePath = path;
  st.position.callFileRead = inBackground([fd = file.fd, path]() -> std::optional<CallList> {
    std::string text;
    if (SideFileFault fault = readSideFile(fd, text); fault != SideFileFault::None)
      throw units::FatalError(sideFileNotice(fault, path, kNoticeWidth));
    return CallList::fromText(text);
  });
}

// The call file once it is read; whether it came now. A read that failed
// brings its notice.
bool takeCallFile(units::Console& con, LoggerState& st) {
  PositionState& p = st.position;
  if (!p.callFileRead.valid() ||
      p.callFileRead.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return false;
  try {
    std::optional<CallList> list = p.callFileRead.get();
    if (list)
      p.callFile = std::move(*list);
    else
      showNotice(con, sideFileNotice(SideFileFault::Unreadable, p.callFilePath, kNoticeWidth));
  } catch (const units::FatalError& e) {
    showNotice(con, e.what());
  }
  p.offeredFor.clear();
  return true;
}

void lookUpEarlier(LoggerState& st);

// The history once it is read; a call or an item typed before is looked at again.
// Whether it came now.
bool takeHistory(units::Console& con, LoggerState& st) {
  PositionState& p = st.position;
  if (!p.historyBuild.valid() ||
      p.historyBuild.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return false;
  HistoryBuild build = p.historyBuild.get();
  p.history = std::move(build.history);
  if (!build.leftOut.empty()) showNotice(con, leftOutNotice(build.leftOut, kNoticeWidth));
  // A call taken meanwhile is looked up now, a typed item offered again.
  p.earlierFor.clear();
  lookUpEarlier(st);
  p.offeredFor.clear();
  drawPosition(con, st);
  return true;
}

// The history and the call file, each once it is read; whether either came now.
bool takeBackgroundReads(units::Console& con, LoggerState& st) {
  // Both results are stored first: joining the calls directly with || would skip the call file
  // whenever the history came.
  const bool historyCame = takeHistory(con, st);
  const bool callFileCame = takeCallFile(con, st);
  return historyCame || callFileCame;
}

// Looks up only when the call differs from the last one looked up; an emptied call clears the
// earlier locator, and with it the F2 key row.
void lookUpEarlier(LoggerState& st) {
  PositionState& p = st.position;
  const std::string call = callWithoutBlanks(st.currentQso.call);
  if (call == p.earlierFor) return;
  p.earlierFor = call;
  p.earlier = call.empty() ? std::nullopt : p.history.lookUp(call);
}

// F2: the locator offered fills the contact's locator when the operator
// typed none; one typed that differs (heard on air) is replaced only by a
// second F2, after the message row has shown both.
void takeEarlierLocator(units::Console& con, LoggerState& st, const OfferedLocator& offered) {
  PositionState& p = st.position;
  const std::string& earlier = offered.locator;
  std::string typed = st.currentQso.locator.substr(0, contest::kLocatorLength);
  typed.erase(typed.find_last_not_of(' ') + 1);
  const std::string asked = earlier + typed;
  if (!typed.empty() && !p.locatorFromHistory && contest::foldLocator(typed) != earlier &&
      p.replaceAsked != asked) {
    p.replaceAsked = asked;
    showItemNotice(con, st, ItemKind::Locator,
                   offered.band.empty() ? units::msgCp437(kTypedLocatorEarlier, typed, earlier)
                                        : units::msgCp437(kTypedLocatorOnBand, typed, offered.band, earlier));
    return;
  }
  p.replaceAsked.clear();
  st.inputLine = "L:" + earlier;
  classifyItem(con, st);
  p.locatorFromHistory = true;
}

}  // namespace

void drawAreaRow(units::Console& con, int row, const std::vector<AreaPiece>& pieces) {
  con.setAttribute(kLabelAttribute);
  con.moveCursor(kPositionColumn, row);
  con.write(std::string(kPositionWidth, ' '));
  con.moveCursor(kPositionColumn, row);
  std::size_t room = kPositionWidth;
  for (const AreaPiece& p : pieces) {
    const std::string text = p.text.substr(0, room);
    con.setAttribute(p.attribute);
    for (char c : text) con.writeGlyph(c);
    room -= text.size();
  }
}

std::string earlierText(const EarlierLocator& earlier) {
  // The locator and the count always stand; a long contest name gives way,
  // cut with a dot to show it.
  const auto width = static_cast<std::size_t>(kPositionWidth);
  const std::size_t fixed = units::msgCp437(kEarlierLocator, earlier.locator, "", earlier.contests).size();
  const std::size_t room = width - std::min(fixed, width);
  std::string name = earlier.contest;
  if (name.size() > room) name = room == 0 ? std::string() : name.substr(0, room - 1) + ".";
  return units::msgCp437(kEarlierLocator, earlier.locator, name, earlier.contests);
}

void startPosition(units::Console& con, LoggerState& st) {
  PositionState& p = st.position;
  // The first wrong line of a settings file; a notice of what follows stands over it.
  if (!units::settingNotes().empty()) showNotice(con, units::utf8ToCp437(units::settingNotes().front()));
  if (const char* setting = env("TARVIK_ROTATOR"); setting != nullptr && *setting != '\0') {
    std::string error;
    std::optional<units::RotatorSetting> rotator = units::parseRotatorSetting(setting, error);
    if (rotator)
      p.rotator = std::make_unique<units::Rotator>(std::move(*rotator));
    else
      showNotice(con, error);
  }
  startRig(con, st);
  loadCallFile(con, st);
  const char* folders = env("TARVIK_HISTORY");
  std::vector<std::filesystem::path> logs = historyLogs(st.logFileName, folders != nullptr ? folders : "");
  // The station's other bands are this contest's, not earlier ones.
  const std::vector<std::filesystem::path> bands = startStation(con, st);
  std::erase_if(logs, [&](const std::filesystem::path& log) {
    return std::find(bands.begin(), bands.end(), log) != bands.end();
  });
  p.historyFound = !logs.empty();
  if (p.historyFound) p.historyBuild = buildHistoryInBackground(std::move(logs));
  drawPosition(con, st);
}

bool readingInBackground(const LoggerState& st) {
  return st.position.historyBuild.valid() || st.position.callFileRead.valid() || st.position.station.watch;
}

bool positionShown(const LoggerState& st) {
  return st.position.rotator != nullptr || st.position.historyFound || !st.position.callFilePath.empty() ||
         stationShown(st);
}

void drawPosition(units::Console& con, LoggerState& st) {
  if (!positionShown(st)) return;
  keepingCursor(con, [&] {
    drawRotator(con, st);
    drawEarlier(con, st);
    drawOffers(con, st);
    drawGlance(con, st);
    drawKeys(con, st);
  });
}

void offerCalls(units::Console& con, LoggerState& st) {
  if (!positionShown(st)) return;
  PositionState& p = st.position;
  // Comes before the comparison with offeredFor, because a list that just arrived clears it and so
  // forces a new search.
  takeBackgroundReads(con, st);
  std::string_view typed = st.inputLine;
  if (typed.substr(0, 2) == "C:" || typed.substr(0, 2) == "c:") typed.remove_prefix(2);
  // "C:DL1" searches for "DL1". Fewer than three characters, or a text that fails hasLetters,
  // gives an empty part, which clears the offers shown.
  std::string part = typed.size() >= 3 && hasLetters(typed) ? std::string(typed) : std::string();
  // An unchanged part needs neither search nor redraw.
  if (part == p.offeredFor) return;
  p.offeredFor = part;
  p.offers.clear();
  if (!part.empty()) {
    // Brings the worked calls up to date, since drawOffers marks the offers by them.
    takeInLog(st);
    // The exact call goes in first, so it holds the first slot however many longer calls contain
    // it. The history then comes before the call file on the same list.
    if (p.history.calls().contains(part) || p.callFile.contains(part)) p.offers.push_back(part);
    p.history.calls().containing(part, kOfferSlots, p.offers);
    p.callFile.containing(part, kOfferSlots, p.offers);
  }
  keepingCursor(con, [&] { drawOffers(con, st); });
}

void notePosition(units::Console& con, LoggerState& st) {
  PositionState& p = st.position;
  // An item typed while the history or the call file was read is offered
  // from them now.
  if (takeBackgroundReads(con, st)) offerCalls(con, st);
  if (p.rotator) {
    if (std::optional<std::string> stop = p.rotator->takeStop()) {
      showNotice(con, units::msgCp437(kRotatorOff, *stop));
      p.rotatorStopShown = true;
    }
    const units::RotatorView view = p.rotator->view();
    // The notice that it is off does not stand once it answers again.
    if (view.on && std::exchange(p.rotatorStopShown, false)) showNotice(con, screenText(kRotatorBack));
    if (std::optional<std::string> notice = p.rotator->takeNotice()) showNotice(con, *notice);
    if (view != p.shownRotator) {
      p.shownRotator = view;
      keepingCursor(con, [&] { drawRotator(con, st); });
    }
  }
  noteRig(con, st);
  if (positionShown(st) && st.currentQso.time != p.glanceTime)
    keepingCursor(con, [&] { drawGlance(con, st); });
  if (noteStation(con, st)) drawPosition(con, st);
}

void afterItem(units::Console& con, LoggerState& st) {
  PositionState& p = st.position;
  takeBackgroundReads(con, st);
  lookUpEarlier(st);
  p.offers.clear();
  p.offeredFor.clear();
  if (std::exchange(p.takeLocatorRequested, false)) {
    if (std::optional<OfferedLocator> offered = offeredLocator(st)) takeEarlierLocator(con, st, *offered);
  }
  if (std::exchange(p.turnRequested, false) && p.rotator) {
    if (st.currentQso.bearing)
      p.rotator->turnTo(*st.currentQso.bearing);
    else
      p.rotator->reconnect();
  }
  drawPosition(con, st);
}

}  // namespace logger
