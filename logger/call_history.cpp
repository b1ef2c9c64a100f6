#include "logger/call_history.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "contest/locator.h"
#include "contest/log_reader.h"
#include "contest/log_record.h"
#include "logger/messages.h"
#include "units/files/case_insensitive_path.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace logger {
namespace {

namespace fs = std::filesystem;

int digit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

// "DD.MM.YYYY" and "hh:mm" as one number that sorts as the dates do; 0 when
// the record holds no date there.
std::uint64_t dateKey(std::string_view record) {
  // The places run from year to minute, so number order is date order: "09.05.2023  14:07" gives
  // 202305091407. The last place is 16, hence the least length of 17; the separators are not
  // checked.
  static constexpr int kPlaces[] = {6, 7, 8, 9, 3, 4, 0, 1, 12, 13, 15, 16};
  if (record.size() < 17) return 0;
  std::uint64_t key = 0;
  for (int place : kPlaces) {
    const int d = digit(record[static_cast<std::size_t>(place)]);
    if (d < 0) return 0;
    key = key * 10 + static_cast<std::uint64_t>(d);
  }
  return key;
}

std::string callOf(std::string_view piece) {
  std::string call;
  for (char c : piece)
    if (c != ' ') call += c;
  return call;
}

bool hasLogExtension(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".log";
}

// A system path (UTF-8) as the contest files' operations take it (CP437);
// nullopt for a name that code page 437 cannot spell.
std::optional<std::string> cp437Path(const fs::path& p) {
  std::string cp437 = units::utf8ToCp437(p.string());
  if (units::cp437ToUtf8(cp437) != p.string()) return std::nullopt;
  return cp437;
}

// Whether NAME.dat stands beside NAME.log, its name in any case.
bool hasStationFile(const fs::path& log) {
  fs::path dat = log;
  dat.replace_extension(".dat");
  std::error_code ec;
  if (fs::exists(dat, ec)) return true;
  const std::optional<std::string> cp437 = cp437Path(dat);
  if (!cp437) return false;
  try {
    return fs::exists(units::cp437ToUtf8(units::findPathIgnoringCase(*cp437)), ec);
  } catch (const units::FatalError&) {
    return true;  // several names that differ only in case: there is one
  }
}

// Why `log` is no contest log of the history before it is read; None when it may be one.
SideFileFault faultBeforeReading(const fs::path& log) {
  std::error_code ec;
  const fs::file_status status = fs::status(log, ec);
  if (fs::is_directory(status)) return SideFileFault::Folder;
  if (fs::exists(status) && !fs::is_regular_file(status)) return SideFileFault::NotAFile;
  if (!hasStationFile(log)) return SideFileFault::NoStationFile;
  return SideFileFault::None;
}

// Takes the contest log into the history; why not, when it is left out. A
// log that fails in the middle keeps the records read before.
SideFileFault addLog(CallHistory& history, const fs::path& log) {
  if (SideFileFault fault = faultBeforeReading(log); fault != SideFileFault::None) return fault;
  const std::optional<std::string> path = cp437Path(log);
  if (!path) return SideFileFault::Unreadable;
  try {
    contest::LogReader reader(*path);
    if (reader.end().size > kSideFileLimit) return SideFileFault::TooLarge;
    history.addContest(units::utf8ToCp437(log.stem().string()), reader);
  } catch (const units::FatalError&) {
    return SideFileFault::Unreadable;
  }
  return SideFileFault::None;
}

}  // namespace

void CallHistory::addContest(std::string_view contestName, std::string_view logText) {
  contest::LogReader reader(logText);
  addContest(contestName, reader);
}

void CallHistory::addContest(std::string_view contestName, contest::LogReader& reader) {
  const int contest = static_cast<int>(contests_.size());
  contests_.emplace_back(contestName);
  // The records as every program reads them; the title line is no record.
  std::string_view record;
  if (!reader.nextLine(record)) return;
  while (reader.nextLine(record)) {
    const contest::LogLineFields pieces = contest::splitLogLine(record);
    if (!contest::isLocatorShape(pieces.locator)) continue;
    std::string call = callOf(pieces.call);
    if (call.empty()) continue;
    const std::string locator = contest::foldLocator(pieces.locator);
    const std::uint64_t key = dateKey(record);
    std::vector<Seen>& seen = byCall_[std::move(call)];
    // The six characters carry no terminating null, so the length must be given. A call has one
    // entry for each different locator.
    auto it = std::find_if(seen.begin(), seen.end(),
                           [&](const Seen& s) { return std::string_view(s.locator, 6) == locator; });
    if (it == seen.end()) {
      Seen s{};
      std::copy_n(locator.data(), 6, s.locator);
      s.latest = key;
      s.latestContest = contest;
      s.lastContest = contest;
      s.contests = 1;
      seen.push_back(s);
      continue;
    }
    // The records of a contest arrive in one call of addContest, so comparing with the contest
    // counted last is enough: three contacts in one log with the same locator count once.
    if (it->lastContest != contest) {
      it->lastContest = contest;
      ++it->contests;
    }
    // On equal keys the record read later wins, so among undated records, which have key 0, the
    // contest added last is named.
    if (key >= it->latest) {
      it->latest = key;
      it->latestContest = contest;
    }
  }
}

void CallHistory::finish() {
  std::vector<std::string> calls;
  calls.reserve(byCall_.size());
  for (const auto& entry : byCall_) calls.push_back(entry.first);
  calls_ = CallList::fromCalls(std::move(calls));
}

std::optional<EarlierLocator> CallHistory::lookUp(std::string_view call) const {
  auto it = byCall_.find(std::string(call));
  if (it == byCall_.end() || it->second.empty()) return std::nullopt;
  // On equal keys max_element keeps the first, so of two locators last given in the same minute
  // the one entered earlier is returned, with its own contest count.
  const Seen& latest = *std::max_element(it->second.begin(), it->second.end(),
                                         [](const Seen& a, const Seen& b) { return a.latest < b.latest; });
  return EarlierLocator{std::string(latest.locator, 6),
                        contests_[static_cast<std::size_t>(latest.latestContest)], latest.contests};
}

std::vector<fs::path> historyLogs(const std::string& ownLogFile, std::string_view historyFolders) {
  std::vector<fs::path> folders;
  const fs::path own(units::cp437ToUtf8(ownLogFile));
  folders.push_back(own.has_parent_path() ? own.parent_path() : fs::path("."));
  while (!historyFolders.empty()) {
    const std::size_t colon = historyFolders.find(':');
    std::string_view folder = historyFolders.substr(0, colon);
    if (!folder.empty()) folders.emplace_back(folder);
    historyFolders = colon == std::string_view::npos ? std::string_view{} : historyFolders.substr(colon + 1);
  }
  std::error_code ec;
  const fs::path ownCanonical = fs::weakly_canonical(own, ec);
  std::vector<fs::path> logs, seen;
  for (const fs::path& folder : folders) {
    std::vector<fs::path> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& p = it->path();
      if (!hasLogExtension(p)) continue;
      const fs::path canonical = fs::weakly_canonical(p, ec);
      if (canonical == ownCanonical || std::find(seen.begin(), seen.end(), canonical) != seen.end()) continue;
      seen.push_back(canonical);
      found.push_back(p);
    }
    std::sort(found.begin(), found.end());
    logs.insert(logs.end(), found.begin(), found.end());
  }
  return logs;
}

HistoryBuild buildHistory(const std::vector<fs::path>& logs) {
  HistoryBuild build;
  for (const fs::path& log : logs) {
    if (SideFileFault fault = addLog(build.history, log); fault != SideFileFault::None)
      build.leftOut.push_back({units::utf8ToCp437(log.filename().string()), fault});
  }
  build.history.finish();
  return build;
}

std::future<HistoryBuild> buildHistoryInBackground(std::vector<fs::path> logs) {
  return inBackground([logs = std::move(logs)] { return buildHistory(logs); });
}

std::string leftOutNotice(const std::vector<LeftOutLog>& leftOut, std::size_t width) {
  if (leftOut.empty()) return {};
  auto entry = [&](std::size_t i, std::string_view name) {
    return std::string(name) + " (" + faultText(leftOut[i].fault) + ")";
  };
  // The notice naming `list`, the first `shown` logs, and counting the rest.
  auto notice = [&](const std::string& list, std::size_t shown) {
    const std::size_t more = leftOut.size() - shown;
    return units::msgCp437(kEarlierLeftOut, more == 0 ? list : moreLeftOut(list, more));
  };
  std::string list, text;
  std::size_t shown = 0;
  for (; shown < leftOut.size(); ++shown) {
    std::string longer = list + (shown == 0 ? "" : ", ") + entry(shown, leftOut[shown].name);
    std::string candidate = notice(longer, shown + 1);
    if (candidate.size() > width) break;
    list = std::move(longer);
    text = std::move(candidate);
  }
  if (shown == 0) {
    // A name too long for the row loses its end, so that one stands there.
    const std::size_t fixed = notice(entry(0, ""), 1).size();
    text = notice(entry(0, leftOut[0].name.substr(0, width - std::min(width, fixed))), 1);
  }
  return text.substr(0, width);
}

}  // namespace logger
