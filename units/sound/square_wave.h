// The tone generator: a square wave, S16 mono at 48 kHz, whose phase runs on
// across frequency changes, so a sweep glides instead of clicking. A
// ToneTimeline turns frequency changes stamped on the steady clock into the
// samples for the time between them; sample n stands for origin + n / 48 kHz.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace units {

constexpr int kSampleRate = 48000;
constexpr std::int16_t kToneAmplitude = 8000;

using ToneTime = std::chrono::steady_clock::time_point;

class SquareWave {
 public:
  // 0 is silence; the phase is kept, not reset.
  void setFrequency(int hz) { hz_ = hz > 0 ? hz : 0; }
  int frequency() const { return hz_; }
  // Appends `count` samples.
  void render(std::int64_t count, std::vector<std::int16_t>& out);

 private:
  int hz_ = 0;
  // Position within one cycle, in units of 1/kSampleRate cycle: an integer
  // frequency then advances it exactly, with no drift over long tones.
  std::int64_t phase_ = 0;
};

class ToneTimeline {
 public:
  explicit ToneTimeline(ToneTime origin) : origin_(origin) {}

  void setFrequency(int hz) { wave_.setFrequency(hz); }
  int frequency() const { return wave_.frequency(); }
  // Appends the samples from the last one produced up to `t` at the current
  // frequency; nothing when `t` is not later.
  void renderUntil(ToneTime t, std::vector<std::int16_t>& out);
  // The instant that sample `n` stands for.
  ToneTime timeOf(std::int64_t n) const;
  std::int64_t produced() const { return produced_; }

 private:
  std::int64_t sampleAt(ToneTime t) const;

  SquareWave wave_;
  ToneTime origin_;
  std::int64_t produced_ = 0;
};

}  // namespace units
