/*
 * Gathers from earlier contest logs which locators each call gave, so that a call can be answered
 * with the one dated latest. historyLogs finds the candidate files, buildHistory passes each
 * through a reader to addContest, and finish then turns the gathered calls into the list for
 * offers. Contests are numbered in the order they are added, and the entries of a call refer to
 * them by that index. lookUp works on the gathered entries directly, while calls() stays empty
 * until finish has run.
 */
#include "logger/call_history.h"

#include <algorithm>
#include <system_error>

#include "contest/contest_files.h"
#include "contest/locator.h"
#include "contest/log_reader.h"
#include "contest/log_record.h"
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

bool isTitleLine(std::string_view firstLine) {
  while (!firstLine.empty() && (firstLine.back() == '\r' || firstLine.back() == '\n'))
    firstLine.remove_suffix(1);
  std::string_view title = contest::kTitleLine;
  while (!title.empty() && (title.back() == '\r' || title.back() == '\n')) title.remove_suffix(1);
  return firstLine == title;
}

bool hasLogExtension(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".log";
}

// Whether the file is a contest log: its first line, as the one reader gives
// it, is the title line. A file that cannot be read says so by throwing.
bool startsWithTitleLine(const fs::path& p) {
  contest::LogReader reader(p.string());
  std::string_view first;
  return reader.nextLine(first) && isTitleLine(first);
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
  const fs::path own(ownLogFile);
  folders.push_back(own.has_parent_path() ? own.parent_path() : fs::path("."));
  while (!historyFolders.empty()) {
    const std::size_t colon = historyFolders.find(':');
    std::string_view folder = historyFolders.substr(0, colon);
    if (!folder.empty()) folders.emplace_back(folder);
    historyFolders = colon == std::string_view::npos ? std::string_view{} : historyFolders.substr(colon + 1);
  }
  std::error_code ec;
  // Canonical paths are compared, so the own log is left out however its path is written, and a
  // file reached through two folders or a link is taken once.
  const fs::path ownCanonical = fs::weakly_canonical(own, ec);
  std::vector<fs::path> logs, seen;
  for (const fs::path& folder : folders) {
    std::vector<fs::path> found;
    // A folder that cannot be opened sets ec and is passed over. increment sets ec anew on each
    // step, so an error from weakly_canonical below does not end the loop.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& p = it->path();
      if (!hasLogExtension(p)) continue;
      const fs::path canonical = fs::weakly_canonical(p, ec);
      if (canonical == ownCanonical || std::find(seen.begin(), seen.end(), canonical) != seen.end()) continue;
      seen.push_back(canonical);
      // An unreadable log is kept, to be named when it is read.
      try {
        if (startsWithTitleLine(p)) found.push_back(p);
      } catch (const units::FatalError&) {
        found.push_back(p);
      }
    }
    // Directory order is unspecified; sorting fixes it within a folder, and with it which contest
    // wins on equal dates. The folders keep their order, that of the own log first.
    std::sort(found.begin(), found.end());
    logs.insert(logs.end(), found.begin(), found.end());
  }
  return logs;
}

HistoryBuild buildHistory(const std::vector<fs::path>& logs) {
  HistoryBuild build;
  for (const fs::path& log : logs) {
    try {
      contest::LogReader reader(log.string());
      build.history.addContest(log.stem().string(), reader);
    } catch (const units::FatalError&) {
      build.unreadable.push_back(log.filename().string());
    }
  }
  build.history.finish();
  return build;
}

}  // namespace logger
