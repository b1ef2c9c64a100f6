// A tone output for the headless console: it sounds nothing and adds up the
// length of each signal given, so a test tells which signal a step gave.
#pragma once

#include <span>

#include "units/console/console.h"

namespace test_support {

class SignalLog : public units::ToneOutput {
 public:
  void play(std::span<const units::ToneStep> signal) override {
    for (const units::ToneStep& step : signal) playedMs_ += step.ms;
  }

  // The length of all signals given so far.
  long playedMs() const { return playedMs_; }

 private:
  long playedMs_ = 0;
};

}  // namespace test_support
