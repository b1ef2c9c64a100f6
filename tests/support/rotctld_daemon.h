// A real rotctld of a test's own: hamlib's dummy rotator (model 1, which
// turns a few degrees a second) served on a free port of 127.0.0.1, and
// rotctl to read its heading back as an independent client. The daemon dies
// with the test.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace test_support {

class RotctldDaemon {
 public:
  explicit RotctldDaemon(const ScratchDir& scratch);
  ~RotctldDaemon();  // kills the daemon if it still runs
  RotctldDaemon(const RotctldDaemon&) = delete;
  RotctldDaemon& operator=(const RotctldDaemon&) = delete;

  // Starts rotctld (again on the same port after kill); whether it takes
  // connections within a few seconds.
  // `conf` is handed to rotctld's -C (e.g. "min_az=0,max_az=90").
  bool start(const std::string& conf = "");
  // Kills it at once, as a rotator that goes away.
  void kill();

  int port() const { return port_; }
  // "rotctld:127.0.0.1:PORT", the logger's setting for it.
  std::string setting() const;
  // The heading as `rotctl -m 2 -r 127.0.0.1:PORT p` reads it, none when
  // rotctl fails.
  std::optional<double> heading() const;
  // What rotctld and rotctl wrote, for a failure message.
  std::string log() const;

 private:
  std::string folder_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// A port of 127.0.0.1 that nobody listens on just now.
int freeLocalPort();

}  // namespace test_support
