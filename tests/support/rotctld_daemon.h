// A real rotctld of a test's own: hamlib's dummy rotator (model 1, which
// turns a few degrees a second) served on a free port of 127.0.0.1, and
// rotctl to read its heading back as an independent client.
#pragma once

#include <optional>

#include "tests/support/hamlib_daemon.h"

namespace test_support {

class RotctldDaemon : public HamlibDaemon {
 public:
  explicit RotctldDaemon(const ScratchDir& scratch) : HamlibDaemon(scratch, "rotctld") {}

  // The heading as `rotctl -m 2 -r 127.0.0.1:PORT p` reads it, none when
  // rotctl fails.
  std::optional<double> heading() const;
};

}  // namespace test_support
