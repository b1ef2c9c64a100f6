// A tone output for the headless console: it sounds nothing and keeps each
// signal given, so a test tells which signal a step of the program gave.
#pragma once

#include <span>
#include <vector>

#include "units/console/console.h"

namespace test_support {

class SignalLog : public units::ToneOutput {
 public:
  void play(std::span<const units::ToneStep> signal) override { signals_.emplace_back(signal.begin(), signal.end()); }

  const std::vector<std::vector<units::ToneStep>>& signals() const { return signals_; }
  // The length of all signals given so far.
  long playedMs() const {
    long ms = 0;
    for (const auto& signal : signals_) {
      for (const units::ToneStep& step : signal) ms += step.ms;
    }
    return ms;
  }

 private:
  std::vector<std::vector<units::ToneStep>> signals_;
};

}  // namespace test_support
