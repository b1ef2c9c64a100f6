/*
 * Renders sound by sample index: renderUntil turns an instant into an index and appends only what
 * lies beyond produced_, so a frequency change must follow the rendering of the stretch before it.
 */
#include "units/sound/square_wave.h"

namespace units {

namespace {
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
}

void SquareWave::render(std::int64_t count, std::vector<std::int16_t>& out) {
  if (count <= 0) return;
  if (hz_ == 0) {
    out.insert(out.end(), static_cast<std::size_t>(count), std::int16_t{0});
    return;
  }
  for (std::int64_t i = 0; i < count; ++i) {
    // The first half of the cycle is high: at 12000 Hz the phase runs 0, 12000, 24000, 36000,
    // giving two high samples, then two low.
    out.push_back(phase_ < kSampleRate / 2 ? kToneAmplitude : static_cast<std::int16_t>(-kToneAmplitude));
    phase_ = (phase_ + hz_) % kSampleRate;
  }
}

std::int64_t ToneTimeline::sampleAt(ToneTime t) const {
  const std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t - origin_).count();
  if (ns <= 0) return 0;
  // Split into seconds and the rest so that days of run time cannot overflow.
  return ns / kNsPerSecond * kSampleRate + ns % kNsPerSecond * kSampleRate / kNsPerSecond;
}

ToneTime ToneTimeline::timeOf(std::int64_t n) const {
  // Rounds down to whole nanoseconds: sample 1 gives 20833, which sampleAt maps back to 0, while
  // sample 240 is exactly 5 ms.
  const std::int64_t ns = n / kSampleRate * kNsPerSecond + n % kSampleRate * kNsPerSecond / kSampleRate;
  return origin_ + std::chrono::duration_cast<ToneTime::duration>(std::chrono::nanoseconds(ns));
}

void ToneTimeline::renderUntil(ToneTime t, std::vector<std::int16_t>& out) {
  const std::int64_t end = sampleAt(t);
  if (end <= produced_) return;
  wave_.render(end - produced_, out);
  produced_ = end;
}

}  // namespace units
