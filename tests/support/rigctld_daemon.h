// A real rigctld of a test's own: hamlib's dummy rig (model 1, which keeps
// the frequency and mode it is given) served on a free port of 127.0.0.1,
// and rigctl to tune it as the operator's other programs would.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/hamlib_daemon.h"

namespace test_support {

class RigctldDaemon : public HamlibDaemon {
 public:
  explicit RigctldDaemon(const ScratchDir& scratch) : HamlibDaemon(scratch, "rigctld") {}

  // `rigctl -m 2 -r 127.0.0.1:PORT F HZ M MODE WIDTH`; whether rigctl took it.
  bool tune(std::int64_t hz, const std::string& mode, int width) const {
    return client({"F", std::to_string(hz), "M", mode, std::to_string(width)}).has_value();
  }
};

}  // namespace test_support
