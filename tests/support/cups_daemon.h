// A CUPS server of a test's own: cupsd with its settings, spool, logs and
// socket in the folder "cups" of the test's scratch folder. It listens only on
// that socket, never on the network, and no program pointed at it reaches the
// machine's server or a user's default queue. Every wait has a deadline; cupsd
// and the tools die with the test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/support/vterm_pty.h"

namespace test_support {

// Runs argv with its output appended to `out`; the child dies with the test.
pid_t spawnChild(const std::vector<std::string>& argv, const std::filesystem::path& out);
// The child's exit status, or -1 when it had to be killed at `deadline`.
int waitChild(pid_t pid, std::chrono::steady_clock::time_point deadline);

class CupsDaemon {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kDeadline = std::chrono::seconds(10);

  // Writes the settings into scratch/"cups", with `extraConfiguration` lines
  // in cupsd.conf; start() runs the server on them.
  explicit CupsDaemon(const ScratchDir& scratch, std::string_view extraConfiguration = "");
  // Stops the server (a stopped one is continued first); a test failure when
  // it does not end within its deadline.
  ~CupsDaemon();
  CupsDaemon(const CupsDaemon&) = delete;
  CupsDaemon& operator=(const CupsDaemon&) = delete;

  // Starts cupsd; whether it takes connections on its socket within the deadline.
  bool start();

  const std::filesystem::path& folder() const { return folder_; }
  const std::string& socket() const { return socket_; }
  pid_t pid() const { return pid_; }

  // The settings that point a program at this server and at no user's or
  // machine's default queue.
  Env env() const;

  // An administration tool of the cups packages (/usr/sbin/NAME) against this
  // server: its exit status, -1 when it had to be killed at the deadline.
  int tool(const std::string& name, std::vector<std::string> args) const;
  // What the tools wrote so far.
  std::string toolOutput() const;
  // The server's log, its own output and the tools', for a failure message.
  std::string log() const;

 private:
  std::filesystem::path folder_;
  std::string socket_;
  pid_t pid_ = -1;
};

}  // namespace test_support
