// The locators stations had in earlier contests: every contest log of the
// contest's folder but the own, and of the folders TARVIK_HISTORY lists,
// taken in once at the start (in the background) and looked up by call when
// a call is taken.
#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "contest/log_reader.h"
#include "logger/call_list.h"
#include "logger/side_file.h"

namespace logger {

// The locator of a station's latest contact by the records' dates, the
// contest (the log's NAME) it was in, and in how many contests the station
// gave that locator.
struct EarlierLocator {
  std::string locator;
  std::string contest;
  int contests = 0;
  friend bool operator==(const EarlierLocator&, const EarlierLocator&) = default;
};

class CallHistory {
 public:
  // Takes in the records of one contest's log text (its title line first);
  // records without a call or with a locator not of locator shape are left out.
  void addContest(std::string_view contestName, std::string_view logText);
  // The same, the log read from its file as it goes.
  void addContest(std::string_view contestName, contest::LogReader& log);
  // Done adding: the calls for the offers.
  void finish();

  bool empty() const { return byCall_.empty(); }
  std::optional<EarlierLocator> lookUp(std::string_view call) const;
  const CallList& calls() const { return calls_; }

 private:
  struct Seen {
    char locator[6];
    std::uint64_t latest;  // YYYYMMDDhhmm of the latest contact with it
    int latestContest;     // index into contests_
    int lastContest;       // the contest counted last, so each counts once
    int contests;
  };
  std::vector<std::string> contests_;
  std::unordered_map<std::string, std::vector<Seen>> byCall_;
  CallList calls_;
};

// The logs that may make the history: the *.log files of the folder of
// `ownLogFile` (CP437, as the contest's names are) but that one, and of each
// folder of `historyFolders` (":" between them). Found, not yet opened.
std::vector<std::filesystem::path> historyLogs(const std::string& ownLogFile,
                                               std::string_view historyFolders);

// A log of the history's folders that is not in the history, and why.
struct LeftOutLog {
  std::string name;  // its file name, CP437
  SideFileFault fault;
  friend bool operator==(const LeftOutLog&, const LeftOutLog&) = default;
};

struct HistoryBuild {
  CallHistory history;
  std::vector<LeftOutLog> leftOut;
};

// Reads the contest logs among `logs` into one history: every NAME.log with
// its NAME.dat beside it (that name in any case) whose records the log reader
// takes, whatever its title line says. The others are left out and named.
HistoryBuild buildHistory(const std::vector<std::filesystem::path>& logs);

// buildHistory on a thread of its own, which the program's end does not wait for.
std::future<HistoryBuild> buildHistoryInBackground(std::vector<std::filesystem::path> logs);

// The one notice naming the logs left out, CP437, at most `width`
// characters: as many names as fit, then how many more; empty for none.
std::string leftOutNotice(const std::vector<LeftOutLog>& leftOut, std::size_t width);

}  // namespace logger
