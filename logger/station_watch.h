// The other bands' logs of a contest's station (logger/station_contests.h)
// watched from a thread of its own: inotify on the folder where the file
// system has it, a poll of a few seconds where it does not (a network file
// system) or where the setting asks for one. The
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

#include "logger/band_log.h"
#include "logger/station_contests.h"

namespace logger {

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

// Whether the file system of `folder` is one whose changes inotify does not
// see (NFS, SMB, FUSE and the like).
bool networkFileSystem(const std::string& folder);

}  // namespace logger
