// The built logger on a pseudo terminal of 80x25, for the benchmarks that look
// at the real program: it runs in a scratch folder of its own with silence and
// a file printer, every byte it writes to the terminal is kept, and it is ended
// by SIGTERM when the session goes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace bench {

class PtyLogger {
 public:
  // Starts the logger with the contest name `contest` on its command line, in
  // colour mode truecolor (the longest SGR sequences), with the settings
  // `env` on top.
  explicit PtyLogger(const std::string& contest, std::vector<std::pair<std::string, std::string>> env = {})
      : env_(std::move(env)) {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) execLogger(contest);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  }

  ~PtyLogger() {
    ::kill(pid_, SIGTERM);
    bool ended = false;
    // Keep reading so a logger blocked on a full terminal can see the signal.
    try {
      for (int i = 0; i < 200 && !ended; ++i) {
        ended = ::waitpid(pid_, nullptr, WNOHANG) == pid_;
        if (!ended) readFor(10);
      }
    } catch (const std::runtime_error&) {
      // it has closed the terminal: it is gone or going
    }
    if (!ended && ::waitpid(pid_, nullptr, WNOHANG) == 0) ::kill(pid_, SIGKILL);
    if (!ended) ::waitpid(pid_, nullptr, 0);
    ::close(master_);
  }

  PtyLogger(const PtyLogger&) = delete;
  PtyLogger& operator=(const PtyLogger&) = delete;

  pid_t pid() const { return pid_; }
  // The folder it runs in: files put there before the dialog is answered are
  // what it finds.
  const std::filesystem::path& folder() const { return dir_.path(); }

  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::write(master_, bytes.data(), bytes.size());
      if (n < 0 && errno != EINTR && errno != EAGAIN) throw std::runtime_error("write to the pty failed");
      if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Everything the logger wrote within `ms` milliseconds from now.
  std::string readFor(int ms) {
    std::string got;
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) readSome(got, msUntil(until));
    return got;
  }

  // What the logger wrote until `text` appeared in it; throws after `timeoutMs`.
  std::string readUntil(std::string_view text, int timeoutMs = 5000) {
    std::string got;
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.find(text) == std::string::npos) {
      if (Clock::now() >= until) {
        throw std::runtime_error("the logger never showed \"" + std::string(text) +
                                 "\"; its last output: " + tail(got));
      }
      readSome(got, msUntil(until));
    }
    return got;
  }

  // What the logger wrote until it was silent for `quietMs`.
  std::string readUntilQuiet(int quietMs = 200) {
    std::string got;
    while (readSome(got, quietMs)) {
    }
    return got;
  }

  // readUntil, then whatever else belongs to the same paint.
  std::string readPaintWith(std::string_view text) {
    std::string paint = readUntil(text);
    return paint + readUntilQuiet();
  }

 private:
  using Clock = std::chrono::steady_clock;

  [[noreturn]] void execLogger(const std::string& contest) {
    if (::chdir(dir_.path().c_str()) != 0) ::_exit(126);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("COLORTERM", "truecolor", 1);
    ::unsetenv("NO_COLOR");
    // This pty answers no probe: the locale says UTF-8, as a desktop terminal's would.
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("TARVIK_SOUND", "off", 1);
    ::setenv("TARVIK_PRINTER", ("file:" + (dir_ / "printer.out").string()).c_str(), 1);
    ::unsetenv("TARVIK_PRINTER_STATUS");
    for (const auto& [name, value] : env_) ::setenv(name.c_str(), value.c_str(), 1);
    ::execl(TARVIK_LOGGER, "logger", contest.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }

  static std::string tail(const std::string& text) {
    return text.substr(text.size() > 300 ? text.size() - 300 : 0);
  }

  static int msUntil(Clock::time_point until) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    return static_cast<int>(left > 0 ? left : 0);
  }

  // Waits at most `ms` for output and appends it; false when none came.
  bool readSome(std::string& got, int ms) {
    pollfd fd{master_, POLLIN, 0};
    if (::poll(&fd, 1, ms) <= 0) return false;
    char buffer[4096];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) {
      // The slave side closed: the logger has gone.
      if (n == 0 || errno == EIO) throw std::runtime_error("the logger ended; its last output: " + tail(got));
      return false;
    }
    got.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  std::vector<std::pair<std::string, std::string>> env_;
  test_support::ScratchDir dir_{"bench"};
  int master_ = -1;
  pid_t pid_ = -1;
};

// Nanoseconds on the CPU, summed over the process's threads.
inline long long cpuNanoseconds(pid_t pid) {
  long long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream in(task.path() / "schedstat");
    long long ns = 0;
    if (in >> ns) total += ns;
  }
  return total;
}

// Brings a fresh contest through the title screen and the dialog of a new
// contest (locator, call, group, no printer, no universal time) to the entry
// form; returns the bytes of the first paint of the form.
inline std::string answerStartupDialog(PtyLogger& logger) {
  logger.readUntil("Taste");
  logger.send(" ");
  logger.readUntil("Locator");
  logger.send("jo62qm\r");
  logger.readUntil("Rufzeichen");
  logger.send("dl1abc\r");
  logger.readUntil("Wertungsgruppe");
  logger.send("a\r");
  logger.readUntil("Druckerausgabe");
  logger.send("n");
  logger.readUntil("MEZ");
  logger.readUntilQuiet();
  logger.send("n");
  return logger.readPaintWith("Eingabe");
}

// Waits into the next minute when fewer than `needSeconds` are left of this
// one, so that the clock of the form stays unchanged while a figure is taken.
inline void keepWithinMinute(PtyLogger& logger, int needSeconds) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  if (60 - tm.tm_sec >= needSeconds) return;
  logger.readFor((61 - tm.tm_sec) * 1000);  // the clock's redraw is read away here
}

}  // namespace bench
