// A daemon of hamlib's of a test's own: rotctld or rigctld with its dummy
// device (model 1) served on a free port of 127.0.0.1, and its client
// (rotctl or rigctl through the NET model 2) to read and set it as an
// independent program would. The daemon dies with the test.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace test_support {

class HamlibDaemon {
 public:
  // `name` is the daemon's ("rotctld", "rigctld"); its client is the name
  // without the last letter.
  HamlibDaemon(const ScratchDir& scratch, std::string name);
  ~HamlibDaemon();  // kills the daemon if it still runs
  HamlibDaemon(const HamlibDaemon&) = delete;
  HamlibDaemon& operator=(const HamlibDaemon&) = delete;

  // Starts the daemon (again on the same port after kill); whether it takes
  // connections within a few seconds. `conf` is handed to its -C
  // (e.g. "min_az=0,max_az=90").
  bool start(const std::string& conf = "");
  // Kills it at once, as a device that goes away.
  void kill();

  int port() const { return port_; }
  // "NAME:127.0.0.1:PORT", the programs' setting for it.
  std::string setting() const;
  // What the client printed for `command` (e.g. {"F", "432200000"}), none
  // when it failed or took more than a few seconds.
  std::optional<std::string> client(const std::vector<std::string>& command) const;
  // What the daemon and the client wrote, for a failure message.
  std::string log() const;

 private:
  std::string folder_;
  std::string name_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// A port of 127.0.0.1 that nobody listens on just now.
int freeLocalPort();

}  // namespace test_support
