#include "logger/station_contests.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include "contest/contest_file.h"
#include "logger/messages.h"
#include "logger/side_file.h"
#include "units/text/cp437.h"

namespace logger {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLabelWidth = 5;

struct FaultWords {
  BandLogFault fault;
  const char* words;  // UTF-8; none: the side files' words for it
};

constexpr FaultWords kFaultWords[] = {
    {BandLogFault::Missing, nullptr},           {BandLogFault::Folder, nullptr},
    {BandLogFault::NotAFile, nullptr},          {BandLogFault::Unreadable, nullptr},
    {BandLogFault::TooLarge, nullptr},          {BandLogFault::Replaced, kBandLogReplaced},
    {BandLogFault::NoRecord, kBandLogNoRecord}, {BandLogFault::HalfWritten, kBandLogHalfWritten},
};

SideFileFault sideFault(BandLogFault fault) {
  switch (fault) {
    case BandLogFault::Missing:
      return SideFileFault::Missing;
    case BandLogFault::Folder:
      return SideFileFault::Folder;
    case BandLogFault::NotAFile:
      return SideFileFault::NotAFile;
    case BandLogFault::TooLarge:
      return SideFileFault::TooLarge;
    default:
      return SideFileFault::Unreadable;
  }
}

std::optional<contest::Band> bandOf(const fs::path& contestFile) {
  try {
    const contest::ContestFile file =
        contest::readContestFile(units::utf8ToCp437(contestFile.string()), contestFile.filename().string());
    const std::optional<std::string> band = contest::valueOf(file, "band");
    return band ? contest::findBand(*band) : std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;  // an unreadable contest file names no band
  }
}

}  // namespace

fs::path stationFolder(const std::string& ownLogFile) {
  const fs::path own(units::cp437ToUtf8(ownLogFile));
  return own.has_parent_path() ? own.parent_path() : fs::path(".");
}

std::vector<StationContest> findStation(const std::string& ownLogFile) {
  const fs::path folder = stationFolder(ownLogFile);
  std::vector<StationContest> station;
  bool own = true;
  for (const std::string& name : contest::stationContests(ownLogFile)) {
    StationContest c{name, bandOf(folder / (units::cp437ToUtf8(name) + ".ini")), "",
                     std::exchange(own, false)};
    c.label = c.band ? std::string(c.band->mhz) : name.substr(0, kLabelWidth);
    station.push_back(std::move(c));
  }
  std::stable_sort(station.begin(), station.end(), [](const StationContest& a, const StationContest& b) {
    return (a.band ? a.band->lowMHz : 1e12) < (b.band ? b.band->lowMHz : 1e12);
  });
  return station;
}

fs::path stationLogPath(const std::string& ownLogFile, const std::string& contest) {
  return stationFolder(ownLogFile) / (units::cp437ToUtf8(contest) + ".log");
}

std::optional<contest::Band> ownContestBand(const std::string& ownLogFile) {
  return bandOf(fs::path(units::cp437ToUtf8(ownLogFile)).replace_extension(".ini"));
}

bool mayFormStation(const std::string& ownLogFile) {
  const fs::path log(units::cp437ToUtf8(ownLogFile));
  const fs::path ini = fs::path(log).replace_extension(".ini");
  // Most contests have none: then nothing is opened beside the printer's
  // thread, which opens its file at this time.
  std::error_code error;
  if (!fs::exists(ini, error) && !error) return false;
  const contest::ContestFile file =
      contest::readContestFile(units::utf8ToCp437(ini.string()), ini.filename().string());
  return contest::valueOf(file, "contest-name") || contest::valueOf(file, "period");
}

std::vector<std::string> stationNotices(const std::vector<StationContest>& station) {
  std::vector<std::string> notices;
  for (std::size_t i = 0; i < station.size(); ++i) {
    const StationContest& c = station[i];
    if (!c.band) {
      notices.push_back(units::msgCp437(kContestWithoutBand, c.name));
      continue;
    }
    // Each band once, named at its first contest.
    const bool first =
        std::none_of(station.begin(), station.begin() + static_cast<long>(i),
                     [&](const StationContest& o) { return o.band && o.band->mhz == c.band->mhz; });
    if (!first) continue;
    std::string names;
    int count = 0;
    for (const StationContest& o : station) {
      if (!o.band || o.band->mhz != c.band->mhz) continue;
      names += (count++ == 0 ? "" : ", ") + o.name;
    }
    if (count > 1) notices.push_back(units::msgCp437(kContestsOnOneBand, count, c.label, names));
  }
  return notices;
}

std::string bandLogNotice(std::string_view label, std::string_view fileName, BandLogFault fault) {
  std::string words;
  for (const FaultWords& f : kFaultWords) {
    if (f.fault == fault) words = f.words != nullptr ? screenText(f.words) : faultText(sideFault(fault));
  }
  return units::msgCp437(kBandLogNote, label, fileName, words);
}

}  // namespace logger
