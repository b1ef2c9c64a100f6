// The thread owns the band logs and their reading; the main loop sees only
// the snapshots and notices it hands out under the mutex, which is held for
// nothing longer than swapping a pointer.
#include "logger/station_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "logger/messages.h"
#include "units/text/cp437.h"

namespace logger {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// With inotify, the logs are looked at this often all the same, in case an
// event was lost; a poll looks for new contests of the station every few polls.
constexpr std::chrono::seconds kBackstop{10};
constexpr int kPollsPerDiscovery = 5;
constexpr std::chrono::milliseconds kEndWait{300};

// File systems whose files other computers change: inotify sees only what
// this one does there.
constexpr unsigned long kNetworkFileSystems[] = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x65735546,  // FUSE (sshfs and the like)
    0x01021997,  // 9P
    0x5346414F,  // AFS
    0x6B414653,  // kAFS
    0x00C36400,  // Ceph
    0x73757245,  // Coda
    0x564C,      // NCP
    0x01161970,  // GFS2
    0x7461636F,  // OCFS2
    0x0BD00BD0,  // Lustre
};

bool endsWith(std::string_view name, std::string_view extension) {
  if (name.size() < extension.size()) return false;
  return std::equal(extension.begin(), extension.end(), name.end() - static_cast<long>(extension.size()),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

bool networkFileSystem(const std::string& folder) {
  struct statfs info {};
  if (::statfs(folder.c_str(), &info) != 0) return false;
  const auto type = static_cast<unsigned long>(info.f_type) & 0xFFFFFFFFul;
  return std::find(std::begin(kNetworkFileSystems), std::end(kNetworkFileSystems), type) !=
         std::end(kNetworkFileSystems);
}

struct StationWatch::Shared {
  std::string ownLogFile;
  int pollSeconds = 0;
  int wakeFd = -1;
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> generation{0};
  std::atomic<WatchMode> mode{WatchMode::Starting};

  mutable std::mutex mutex;
  std::shared_ptr<const StationSnapshot> snapshot = std::make_shared<const StationSnapshot>();
  std::vector<std::string> notices;
  bool finished = false;
  std::condition_variable ended;

  ~Shared() {
    if (wakeFd >= 0) ::close(wakeFd);
  }
  void publish(std::shared_ptr<const StationSnapshot> next) {
    const std::lock_guard lock(mutex);
    snapshot = std::move(next);
    generation.fetch_add(1);
  }
  void tell(std::string notice) {
    const std::lock_guard lock(mutex);
    notices.push_back(std::move(notice));
  }
};

namespace {

// The thread's side: the station found, a band log per other contest, the
// inotify watch on the folder.
class Watcher {
 public:
  explicit Watcher(std::shared_ptr<StationWatch::Shared> shared)
      : shared_(std::move(shared)), folder_(stationFolder(shared_->ownLogFile)) {}
  ~Watcher() {
    if (inotifyFd_ >= 0) ::close(inotifyFd_);
  }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  void run() {
    startWatching();
    changed_ = true;  // the first snapshot, whatever it holds
    bool discover = true, look = true;
    for (int polls = 0; !shared_->stop.load();) {
      if (discover) findContests();
      if (look || discover) lookAtLogs();
      discover = look = false;
      pollfd fds[2] = {{shared_->wakeFd, POLLIN, 0}, {inotifyFd_, POLLIN, 0}};
      const int n = ::poll(fds, inotifyFd_ >= 0 ? 2 : 1, timeoutMs());
      if (shared_->stop.load()) break;
      if (n > 0 && (fds[1].revents & POLLIN) != 0) readEvents(look, discover);
      if (n == 0) {
        look = true;
        discover = inotifyFd_ < 0 && (folderChanged() || ++polls % kPollsPerDiscovery == 0);
      }
    }
  }

 private:
  void startWatching() {
    const bool wantInotify = shared_->pollSeconds == 0 && !networkFileSystem(folder_.string());
    if (wantInotify) {
      inotifyFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      constexpr std::uint32_t kEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                        IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
      if (inotifyFd_ >= 0 && ::inotify_add_watch(inotifyFd_, folder_.c_str(), kEvents) < 0) {
        ::close(inotifyFd_);
        inotifyFd_ = -1;
      }
    }
    shared_->mode.store(inotifyFd_ >= 0 ? WatchMode::Inotify : WatchMode::Poll);
  }

  int timeoutMs() const {
    const auto now = Clock::now();
    Clock::duration wait =
        inotifyFd_ >= 0 ? Clock::duration(kBackstop) : Clock::duration(std::chrono::seconds(pollSeconds()));
    for (const auto& [name, log] : logs_) {
      if (std::optional<Clock::time_point> due = log->checkDue()) wait = std::min(wait, *due - now);
    }
    return static_cast<int>(
        std::max<long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(wait).count() + 1));
  }

  int pollSeconds() const { return shared_->pollSeconds > 0 ? shared_->pollSeconds : kPollSeconds; }

  // What the events name: a contest file, or a log created, removed or renamed,
  // may change the station; a band's log, what it holds.
  void readEvents(bool& look, bool& discover) {
    alignas(inotify_event) char buffer[8192];
    for (;;) {
      const ssize_t n = ::read(inotifyFd_, buffer, sizeof buffer);
      if (n <= 0) return;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        noteEvent(*event, look, discover);
      }
    }
  }

  void noteEvent(const inotify_event& event, bool& look, bool& discover) {
    if ((event.mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
      look = discover = true;
      // The folder itself went: only a poll can follow it from here.
      if ((event.mask & IN_Q_OVERFLOW) == 0) stopWatching();
      return;
    }
    const std::string_view name = event.len > 0 ? std::string_view(event.name) : std::string_view{};
    if (endsWith(name, ".ini")) {
      look = discover = true;
    } else if (endsWith(name, ".log")) {
      if ((event.mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) != 0) discover = true;
      look = look || logs_.count(std::string(name)) > 0;
    }
  }

  // Whether a file came or went in the folder since the last look; a network
  // file system may tell late, so a poll looks for contests now and then anyway.
  bool folderChanged() {
    struct stat info {};
    if (::stat(folder_.c_str(), &info) != 0) return false;
    const bool changed =
        info.st_mtim.tv_sec != folderTime_.tv_sec || info.st_mtim.tv_nsec != folderTime_.tv_nsec;
    folderTime_ = info.st_mtim;
    return changed;
  }

  void stopWatching() {
    ::close(inotifyFd_);
    inotifyFd_ = -1;
    shared_->mode.store(WatchMode::Poll);
  }

  // The station as the folder holds it now: a band log for each other
  // contest, kept for those that stay; each notice about it once.
  void findContests() {
    folderChanged();  // before the listing: a file that comes later changes it again
    std::vector<StationContest> found = findStation(shared_->ownLogFile);
    const auto same = [](const StationContest& a, const StationContest& b) {
      return a.name == b.name && a.label == b.label && a.own == b.own;
    };
    changed_ = changed_ || !std::equal(found.begin(), found.end(), station_.begin(), station_.end(), same);
    station_ = std::move(found);
    std::map<std::string, std::unique_ptr<BandLog>> logs;
    for (const StationContest& c : station_) {
      if (c.own) continue;
      const std::string file = units::cp437ToUtf8(c.name) + ".log";
      auto kept = logs_.find(file);
      logs[file] = kept != logs_.end() ? std::move(kept->second) : std::make_unique<BandLog>(folder_ / file);
    }
    logs_ = std::move(logs);
    for (std::string& notice : stationNotices(station_)) {
      if (told_.insert(notice).second) shared_->tell(std::move(notice));
    }
  }

  void lookAtLogs() {
    for (const StationContest& c : station_) {
      if (c.own) continue;
      BandLog& log = *logs_.at(units::cp437ToUtf8(c.name) + ".log");
      changed_ = log.look() || changed_;
      for (BandLogFault fault : log.takeFaults())
        shared_->tell(bandLogNotice(c.label, c.name + ".log", fault));
    }
    if (std::exchange(changed_, false)) shared_->publish(snapshot());
  }

  std::shared_ptr<const StationSnapshot> snapshot() const {
    auto next = std::make_shared<StationSnapshot>();
    for (const StationContest& c : station_) {
      std::shared_ptr<const BandRecords> records;
      if (!c.own) records = logs_.at(units::cp437ToUtf8(c.name) + ".log")->records();
      next->bands.push_back({c, std::move(records)});
    }
    return next;
  }

  std::shared_ptr<StationWatch::Shared> shared_;
  fs::path folder_;
  int inotifyFd_ = -1;
  std::timespec folderTime_{};
  std::vector<StationContest> station_;
  std::map<std::string, std::unique_ptr<BandLog>> logs_;  // by file name, UTF-8
  std::set<std::string> told_;
  bool changed_ = false;
};

// The thread's body: a failure of its own (memory, the folder's listing) is
// named once and the watch tried again a poll later; it never ends the logger.
void watchStation(const std::shared_ptr<StationWatch::Shared>& shared) {
  bool told = false;
  while (!shared->stop.load()) {
    try {
      Watcher(shared).run();
    } catch (const std::exception& e) {
      if (!std::exchange(told, true)) shared->tell(units::msgCp437(kStationFailed, e.what()));
      pollfd wake{shared->wakeFd, POLLIN, 0};
      ::poll(&wake, 1, kPollSeconds * 1000);
    }
  }
  const std::lock_guard lock(shared->mutex);
  shared->finished = true;
  shared->ended.notify_all();
}

}  // namespace

StationWatch::StationWatch(std::string ownLogFile, int pollSeconds) : shared_(std::make_shared<Shared>()) {
  shared_->ownLogFile = std::move(ownLogFile);
  shared_->pollSeconds = std::clamp(pollSeconds, 0, kMaxPollSeconds);
  shared_->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  std::thread([shared = shared_] { watchStation(shared); }).detach();
}

// A thread held up by a file system that does not answer is left behind: the
// end does not wait for it.
StationWatch::~StationWatch() {
  shared_->stop.store(true);
  const std::uint64_t one = 1;
  if (shared_->wakeFd >= 0) (void)!::write(shared_->wakeFd, &one, sizeof one);
  std::unique_lock lock(shared_->mutex);
  shared_->ended.wait_for(lock, kEndWait, [&] { return shared_->finished; });
}

std::uint64_t StationWatch::generation() const { return shared_->generation.load(); }

std::shared_ptr<const StationSnapshot> StationWatch::snapshot() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->snapshot;
}

std::vector<std::string> StationWatch::takeNotices() {
  const std::lock_guard lock(shared_->mutex);
  return std::exchange(shared_->notices, {});
}

WatchMode StationWatch::mode() const { return shared_->mode.load(); }

}  // namespace logger
