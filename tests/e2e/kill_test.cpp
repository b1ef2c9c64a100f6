// The real logger on an 80x25 pty, fed contacts as fast as it takes them and
// killed with SIGKILL at a random moment, again and again on the same contest
// (every other kill aimed just after a change to the contest files, where a
// commit or a resume is writing). After every kill the contest files resume,
// every record of the log is the complete record of the contact typed for its
// serial number, nothing logged before is lost, and the station file's count
// and score match the log once the resume has taken in what the kill cut
// short. Rounds: TARVIK_KILL_ROUNDS (20 by default), spread over a few contests
// run side by side; the seed (TARVIK_KILL_SEED, random by default) is printed
// with every failure. TARVIK_KILL_SHARD=I/N runs shard I (from 0) of N: its
// share of the rounds on contests of its own, so that N processes side by
// side run the rounds of one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "contest/contest_files.h"
#include "tests/support/contest_writer.h"
#include "tests/support/record.h"
#include "tests/support/scratch_dir.h"
#include "units/files/file_io.h"
#include "units/text/fatal_error.h"

extern char** environ;

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using test_support::readFile;

constexpr int kDefaultRounds = 20;
constexpr int kContests = 4;  // run side by side, each its own logger
// A resumed logger takes about 0.4 s to its form and a commit about 0.6 s (the
// beep), so a kill comes before the first commit, after a few, or in between.
constexpr int kMaxKillDelayMs = 3000;
constexpr int kMaxKillChanges = 12;  // a commit changes the folder about four times
constexpr int kMaxKillChangeDelayUs = 3000;
constexpr int kTypeAheadBytes = 512;  // unread input kept waiting for the logger
constexpr auto kStartTimeout = 10s;
const std::string kNewStation =
    test_support::stationFile({.ownLocator = "JO62QM", .ownCall = "DL1XYZ", .group = "A"}, 0);
constexpr const char* kLocators[] = {"JN58TD", "JO62QN", "JO70AA", "JN88NE", "IO91WM"};

// forkpty and the descriptors it makes are taken under one lock, so no other
// contest's child inherits this one's pty before close-on-exec is set.
std::mutex spawnLock;

int envNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

// The callsign typed for serial number k: a new one, but every fourth contact
// is the one before it again with "/P", a duplicate.
std::string callFor(int k) {
  auto base = [](int j) {
    return "DL" + std::to_string(j % 10) + char('A' + j / 10 % 26) + char('A' + j / 260 % 26) + "X";
  };
  return k % 4 == 0 ? base(k - 1) + "/P" : base(k);
}

std::string locatorFor(int k) { return kLocators[k % 5]; }

std::string serial3(int k) {
  std::string text = std::to_string(k);
  return std::string(3 - std::min<std::size_t>(text.size(), 3), '0') + text;
}

// The keys of contact k: callsign, sent report, received report, locator, F1.
std::string keysFor(int k) { return callFor(k) + "\r59\r59012\r" + locatorFor(k) + "\r\x1bOP"; }

// A record's callsign as the duplicate check compares it: no blanks, no "/P".
std::string callKey(std::string call) {
  std::erase(call, ' ');
  std::size_t slash = call.rfind('/');
  if (slash != std::string::npos && call.size() - slash <= 3) call.resize(slash);
  return call;
}

// Whether the text has the pattern's shape, where '9' stands for a digit and
// '_' for a digit or a blank.
bool hasShape(std::string_view text, std::string_view pattern) {
  auto fits = [](char c, char p) {
    const bool digit = c >= '0' && c <= '9';
    return p == '9' ? digit : p == '_' ? digit || c == ' ' : c == p;
  };
  return text.size() == pattern.size() && std::equal(text.begin(), text.end(), pattern.begin(), fits);
}

// Why record k is not the complete record of contact k, or "" when it is.
std::string recordFault(const std::string& record, int k, bool duplicate,
                        std::map<std::string, int>& pointsOf) {
  using contest::kRecord;
  if (record.size() != (duplicate ? kRecord.duplicateMark.last() : kRecord.points.last()))
    return "wrong length";
  const std::string stamp =
      contest::padToColumn("99.99.9999", kRecord.date) + contest::padToColumn("99:99", kRecord.time);
  if (!hasShape(record.substr(0, stamp.size()), stamp)) return "bad date or time";
  // Call, sent and received report and locator: the columns before the points.
  const std::size_t from = kRecord.call.first - 1, length = kRecord.points.first - kRecord.call.first;
  const std::string expected = test_support::record(
      {.call = callFor(k), .sent = "59" + serial3(k), .received = "59012", .locator = locatorFor(k)});
  if (record.substr(from, length) != expected.substr(from, length)) {
    return "fields are not those of contact " + std::to_string(k);
  }
  const std::string pointsText = record.substr(kRecord.points.first - 1, kRecord.points.width);
  if (!hasShape(pointsText, "____9")) return "bad points";
  const int points = std::stoi(pointsText);
  if (std::string(5 - std::to_string(points).size(), ' ') + std::to_string(points) != pointsText) {
    return "points not right-aligned";
  }
  auto [known, fresh] = pointsOf.try_emplace(locatorFor(k), points);
  if (!fresh && known->second != points) return "other points for the same locator";
  if (duplicate != record.ends_with(contest::kDuplicateMark)) return "duplicate mark wrong";
  return "";
}

// Counts the changes to the entries of a folder: files created, written or
// renamed into it.
class FileWatch {
 public:
  explicit FileWatch(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MODIFY | IN_MOVED_TO) < 0) {
      throw std::runtime_error(std::string("inotify: ") + std::strerror(errno));
    }
  }
  ~FileWatch() { ::close(fd_); }
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  int fd() const { return fd_; }
  void take() {
    alignas(inotify_event) char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd_, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        ++events;
      }
    }
  }

  int events = 0;

 private:
  int fd_;
};

// The logger on a pty of its own. The parent keeps the slave side open to see
// how much typed input the logger has not read yet.
class LoggerOnPty {
 public:
  LoggerOnPty(const fs::path& folder, const std::string& contest) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string_view entry = *e;
      if (!entry.starts_with("TERM=") && !entry.starts_with("COLORTERM=") && !entry.starts_with("TARVIK_")) {
        env.emplace_back(entry);
      }
    }
    env.insert(env.end(),
               {"TERM=xterm", "TARVIK_SOUND=off", "TARVIK_PRINTER=file:" + (folder / "printer").string()});
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = TARVIK_LOGGER, name = contest;
    char* argv[] = {program.data(), name.data(), nullptr};
    const std::string dir = folder.string();
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;

    std::lock_guard<std::mutex> lock(spawnLock);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) < 0)
      throw std::runtime_error(std::strerror(errno));
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error(std::strerror(errno));
    if (pid_ == 0) {
      // Only async-signal-safe calls between fork and exec.
      ::setsid();
      ::ioctl(slave_, TIOCSCTTY, 0);
      ::dup2(slave_, 0);
      ::dup2(slave_, 1);
      ::dup2(slave_, 2);
      if (::chdir(dir.c_str()) == 0) ::execve(argv[0], argv, envp.data());
      ::_exit(127);
    }
  }

  ~LoggerOnPty() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
    ::close(slave_);
  }

  LoggerOnPty(const LoggerOnPty&) = delete;
  LoggerOnPty& operator=(const LoggerOnPty&) = delete;

  void type(const std::string& keys) { pending_ += keys; }
  bool hungry() const { return pending_.empty(); }

  // Reads the logger's output and writes typed keys while the logger keeps
  // up, for at most `ms` or until a file changes. False when the logger has
  // ended by itself.
  bool run(int ms, FileWatch& watch) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {watch.fd(), POLLIN, 0}};
    if (::poll(fds, 2, ms) > 0) {
      drain();
      watch.take();
    }
    int unread = 0;
    ::ioctl(slave_, FIONREAD, &unread);
    if (!pending_.empty() && unread < kTypeAheadBytes) {
      ssize_t written = ::write(master_, pending_.data(), pending_.size());
      if (written > 0) pending_.erase(0, static_cast<std::size_t>(written));
    }
    return !ended();
  }

  bool ended() {
    if (reaped_) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    reaped_ = true;
    status_ = status;
    return true;
  }

  // Kills the logger; false when it had ended before.
  bool killNow() {
    if (ended()) return false;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
    reaped_ = true;
    return WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL;
  }

  // The last output, control characters shown as "." (the logger writes its
  // error message there after restoring the terminal).
  std::string tail() {
    drain();
    std::string text = output_.size() > 600 ? output_.substr(output_.size() - 600) : output_;
    for (char& c : text) {
      if (static_cast<unsigned char>(c) < 32) c = '.';
    }
    return text + " (status " + std::to_string(status_) + ")";
  }

 private:
  void drain() {
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(master_, buffer, sizeof buffer)) > 0) {
      output_.append(buffer, static_cast<std::size_t>(got));
      if (output_.size() > 65536) output_.erase(0, output_.size() - 4096);
    }
  }

  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  std::string pending_;
  std::string output_;
};

// One contest killed round after round; failures are collected as texts.
class KilledContest {
 public:
  KilledContest(const fs::path& folder, unsigned seed) : folder_(folder), random_(seed) {
    fs::create_directories(folder_ / "check");
  }

  void runRounds(int rounds) {
    for (int round = 1; round <= rounds && failures.empty(); ++round) {
      try {
        runRound(round);
        if (failures.empty()) checkFiles(round);
      } catch (const std::exception& e) {
        fail(round, e.what());
      }
    }
  }

  std::vector<std::string> failures;
  int records() const { return records_; }
  int cutShort() const { return cutShort_; }

 private:
  void fail(int round, const std::string& why) {
    failures.push_back(folder_.filename().string() + " round " + std::to_string(round) + ": " + why);
  }

  // The new contest's station file is written: its own station as set up,
  // whatever count and score the contacts typed meanwhile have given it.
  bool contestReady(bool fresh) const {
    if (!fresh) return true;
    const std::string station = readFile(folder_ / "juni.dat");
    const std::string own = kNewStation.substr(0, kNewStation.find("\r\n") + 2);
    const std::string tail = kNewStation.substr(kNewStation.find(" \r\n"));
    return station.starts_with(own) && station.ends_with(tail);
  }

  // When a round's logger is killed: at a moment drawn from the whole span of
  // a few commits, or, every other round, within microseconds after a change
  // to the files, which aims at the steps of a commit (and of a resume).
  struct KillPlan {
    Clock::time_point deadline;
    int afterChanges = 0;  // 0: at the deadline
    std::chrono::microseconds delay{0};
  };

  KillPlan drawKillPlan(int round) {
    auto draw = [this](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); };
    KillPlan plan;
    if (round % 2 == 1) {
      plan.deadline = Clock::now() + std::chrono::milliseconds(draw(0, kMaxKillDelayMs));
    } else {
      plan.deadline = Clock::now() + kStartTimeout;
      plan.afterChanges = draw(1, kMaxKillChanges);
      plan.delay = std::chrono::microseconds(draw(0, kMaxKillChangeDelayUs));
    }
    return plan;
  }

  void runRound(int round) {
    const bool fresh = round == 1;
    FileWatch watch(folder_);
    LoggerOnPty logger(folder_, "juni");
    // The title screen's key, the dialog of a new contest or of a resume, no
    // printer, no conversion to UT; then contacts from the next serial number.
    logger.type(fresh ? "\rJO62QM\rDL1XYZ\rA\rnn" : "\rnn");
    int next = records_ + 1;
    const Clock::time_point started = Clock::now();
    while (!contestReady(fresh)) {
      if (!logger.run(5, watch) || Clock::now() - started > kStartTimeout) {
        return fail(round, "the contest was not created: " + logger.tail());
      }
      if (logger.hungry()) logger.type(keysFor(next++));
    }
    watch.events = 0;
    const KillPlan plan = drawKillPlan(round);
    while (Clock::now() < plan.deadline) {
      if (plan.afterChanges > 0 && watch.events >= plan.afterChanges) {
        std::this_thread::sleep_for(plan.delay);
        break;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(plan.deadline - Clock::now()).count();
      if (!logger.run(static_cast<int>(std::clamp<long long>(left, 0, 5)), watch)) {
        return fail(round, "the logger ended before the kill: " + logger.tail());
      }
      if (logger.hungry()) logger.type(keysFor(next++));
    }
    if (!logger.killNow()) fail(round, "the logger ended before the kill: " + logger.tail());
  }

  // Resumes a copy of the files (the next round's logger gets them as the
  // kill left them) and checks them against the contacts typed.
  void checkFiles(int round) {
    const fs::path check = folder_ / "check";
    for (const char* name : {"juni.dat", "juni.log"}) {
      fs::copy_file(folder_ / name, check / name, fs::copy_options::overwrite_existing);
    }
    const std::string log = readFile(check / "juni.log");
    if (!log.starts_with(logBefore_)) return fail(round, "the log lost what it held before the kill");
    if (!log.ends_with("\r\n")) return fail(round, "the log does not end with a line end");
    logBefore_ = log;

    const std::string stationFile = (check / "juni.dat").string(), logFile = (check / "juni.log").string();
    contest::StationData stored, resumed;
    contest::LogTable table;
    contest::allocateLogTable(table, 1'000'000);
    try {
      stored = contest::loadStationFile(stationFile);
      cutShort_ += contest::resumeContestFiles(stationFile, logFile, resumed, table).adopted;
    } catch (const units::FatalError& e) {
      return fail(round, std::string("the resume failed: ") + e.what());
    }
    std::vector<std::string> records = units::readLines(logFile);
    records.erase(records.begin());
    const int count = static_cast<int>(records.size());
    if (stored.ownLocator != "JO62QM" || stored.ownCall != "DL1XYZ" || stored.group != "A") {
      fail(round, "the station file lost the station's data");
    }
    if (stored.entryCounter > count) fail(round, "the station file counts contacts the log lacks");
    if (resumed.entryCounter != count + 1) fail(round, "the next serial number is not records + 1");
    expectRecords(round, records, resumed.score);
    const contest::StationData after = contest::loadStationFile(stationFile);
    if (after.entryCounter != count || after.score != resumed.score) {
      fail(round, "the station file does not match the log after the take-in");
    }
    records_ = count;
  }

  void expectRecords(int round, const std::vector<std::string>& records, long score) {
    std::set<std::string> calls;
    std::map<std::string, int> pointsOf;
    long sum = 0;
    for (int k = 1; k <= static_cast<int>(records.size()); ++k) {
      const std::string& record = records[static_cast<std::size_t>(k - 1)];
      const bool duplicate = !calls.insert(callKey(callFor(k))).second;
      const std::string fault = recordFault(record, k, duplicate, pointsOf);
      if (!fault.empty()) {
        std::string why = "record " + std::to_string(k);
        why.append(": ").append(fault).append(": ").append(record);
        return fail(round, why);
      }
      if (!duplicate)
        sum += std::stoi(record.substr(contest::kRecord.points.first - 1, contest::kRecord.points.width));
    }
    if (sum != score)
      fail(round, "score " + std::to_string(score) + ", the records give " + std::to_string(sum));
  }

  fs::path folder_;
  std::mt19937 random_;
  int records_ = 0;
  int cutShort_ = 0;  // commits killed between the log and the station file
  std::string logBefore_;
};

// Shard I of N from TARVIK_KILL_SHARD ("I/N"); the whole run without it.
struct Shard {
  int index = 0;
  int count = 1;
};

Shard killShard() {
  const char* text = std::getenv("TARVIK_KILL_SHARD");
  Shard shard;
  if (text == nullptr || std::sscanf(text, "%d/%d", &shard.index, &shard.count) != 2 || shard.count < 1 ||
      shard.index < 0 || shard.index >= shard.count) {
    return {};
  }
  return shard;
}

TEST(KillTest, EveryKillLeavesFilesThatResumeWithEveryLoggedContact) {
  const Shard shard = killShard();
  const int allRounds = envNumber("TARVIK_KILL_ROUNDS", kDefaultRounds);
  const int rounds = allRounds / shard.count + (shard.index < allRounds % shard.count ? 1 : 0);
  const unsigned seed =
      static_cast<unsigned>(envNumber("TARVIK_KILL_SEED", static_cast<int>(std::random_device{}() >> 1)));
  SCOPED_TRACE("TARVIK_KILL_SEED=" + std::to_string(seed) +
               " TARVIK_KILL_SHARD=" + std::to_string(shard.index) + "/" + std::to_string(shard.count));
  // Each shard's contests draw from seeds of their own.
  const unsigned firstSeed = seed + static_cast<unsigned>(shard.index * kContests);
  test_support::ScratchDir root("kill");

  std::vector<std::unique_ptr<KilledContest>> contests;
  std::vector<std::thread> threads;
  for (int c = 0; c < kContests; ++c) {
    const int share = rounds / kContests + (c < rounds % kContests ? 1 : 0);
    contests.push_back(
        std::make_unique<KilledContest>(root / ("contest" + std::to_string(c)), firstSeed + c));
    threads.emplace_back([&contest = *contests.back(), share] { contest.runRounds(share); });
  }
  for (std::thread& t : threads) t.join();
  bool failed = false;
  for (const auto& contest : contests) {
    for (const std::string& failure : contest->failures) {
      ADD_FAILURE() << failure;
      failed = true;
    }
  }
  int logged = 0, cutShort = 0;
  for (const auto& contest : contests) {
    logged += contest->records();
    cutShort += contest->cutShort();
  }
  std::printf("%d kills, %d contacts logged, %d commits cut short and taken in, TARVIK_KILL_SEED=%u\n",
              rounds, logged, cutShort, seed);
  // Over this many kills some contacts get logged unless the keys never reach
  // the logger.
  if (rounds >= 2 * kContests) {
    EXPECT_GT(logged, 0);
  }
  if (failed) root.keep();
}

}  // namespace
}  // namespace e2e
