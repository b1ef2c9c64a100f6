// The station a contest belongs to (contest::stationContests: the contests of
// its folder whose contest files name the same contest and period), one band
// each, and the other bands' logs watched from a thread of its own: inotify on
// the folder where the file system has it, a poll of a few seconds where it
// does not (a network file system) or where the setting asks for one. The
// thread reads the logs (logger/band_log.h) and hands out what it found as a
// snapshot that the main loop takes when it is ready; nothing the operator
// does waits for it, and the program's end waits for it only briefly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contest/bands.h"
#include "logger/band_log.h"

namespace logger {

// A contest of the station and its band (its contest file's `band`).
struct StationContest {
  std::string name;  // as the folder holds it, CP437
  std::optional<contest::Band> band;
  std::string label;  // the band in MHz ("432"), else the name cut, for the panel
  bool own = false;
};

// The station of `ownLogFile` (CP437) as its folder holds it now, ordered by
// band (contests without one last); only the own contest when its contest
// file names no contest and no period.
std::vector<StationContest> findStation(const std::string& ownLogFile);

// The log of the station's contest `contest` (CP437), beside `ownLogFile`:
// a system path.
std::filesystem::path stationLogPath(const std::string& ownLogFile, const std::string& contest);

// Whether the own contest file names a contest or a period, so that other
// contests may join it. A contest file that is there but cannot be read
// throws FatalError naming it, as any contest file does.
bool mayFormStation(const std::string& ownLogFile);

// The notices about the station, CP437: two contests that claim one band, a
// contest without a band its file names.
std::vector<std::string> stationNotices(const std::vector<StationContest>& station);

// What the thread found last: the station's bands and, for each but the own,
// its records.
struct StationBand {
  StationContest contest;
  std::shared_ptr<const BandRecords> records;  // none for the own band: its log is in memory
};
struct StationSnapshot {
  std::vector<StationBand> bands;
};

// How the logs are looked at: by inotify, or by a poll every so many seconds.
inline constexpr int kPollSeconds = 2;
inline constexpr int kMaxPollSeconds = 60;
enum class WatchMode : std::uint8_t { Starting, Inotify, Poll };

class StationWatch {
 public:
  // Starts the thread for the station of `ownLogFile` (CP437). `pollSeconds`
  // 0 takes inotify where the folder's file system has it.
  StationWatch(std::string ownLogFile, int pollSeconds);
  ~StationWatch();
  StationWatch(const StationWatch&) = delete;
  StationWatch& operator=(const StationWatch&) = delete;

  // Counts the snapshots handed out; cheap enough for every idle pass.
  std::uint64_t generation() const;
  std::shared_ptr<const StationSnapshot> snapshot() const;
  // The notices found since the last call, CP437: each log's faults and each
  // trouble of the station once.
  std::vector<std::string> takeNotices();
  WatchMode mode() const;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

// The notice of a band log's fault, CP437: "Band 432 (juni70.log): nicht lesbar".
std::string bandLogNotice(std::string_view label, std::string_view fileName, BandLogFault fault);

// Whether the file system of `folder` is one whose changes inotify does not
// see (NFS, SMB, FUSE and the like).
bool networkFileSystem(const std::string& folder);

}  // namespace logger
