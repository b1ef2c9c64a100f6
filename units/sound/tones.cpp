#include "units/sound/tones.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "units/sound/signal_queue.h"
#include "units/sound/wav_writer.h"
#include "units/text/fatal_error.h"
#include "units/text/settings.h"

namespace units {

namespace {

constexpr std::array<ToneStep, 5> kTripleBeep{{{700, 100}, {0, 50}, {700, 300}, {0, 50}, {700, 100}}};

constexpr int kSweepSteps = 50;
constexpr int kSweepStepHz = 100;
constexpr int kSweepStepMs = 4;

constexpr std::array<ToneStep, kSweepSteps> sweepSteps() {
  std::array<ToneStep, kSweepSteps> steps{};
  for (int i = 0; i < kSweepSteps; ++i)
    steps[static_cast<std::size_t>(i)] = {kSweepStepHz * (i + 1), kSweepStepMs};
  return steps;
}

constexpr std::array<ToneStep, kSweepSteps> kRisingSweep = sweepSteps();

// The rest between two signals that goes into a WAV file: the file shows the
// signals and their spacing without growing by hours of idle time.
constexpr std::chrono::seconds kWavMaxSilence{1};

std::int64_t samplesIn(ToneTime::duration d) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  return std::max<std::int64_t>(ns, 0) / 1000 * kSampleRate / 1'000'000;
}

// Each signal's samples go to the file in full, each tone and rest exactly
// as long as its step, the rest between signals as the schedule placed them.
// The file is written on the queue's thread, so a slow file holds no one;
// at the end every signal given is written before the file is completed.
class WavToneOutput final : public SignalOutput {
 public:
  WavToneOutput(const std::string& path, std::function<ToneTime()> clock)
      : writer_(path),
        queue_(std::move(clock), SignalQueue::AtClose::Finish, [this](const auto& s) { record(s); }) {}
  ~WavToneOutput() override {
    queue_.close();
    try {
      writer_.finish();
    } catch (const FatalError&) {
      // The exit step has no one to report to.
    }
  }

  void play(std::span<const ToneStep> signal) override { queue_.push(signal); }
  bool waitUntilSilent(std::chrono::milliseconds limit) override { return queue_.waitUntilDone(limit); }

 private:
  // Silence goes out only when a tone follows it, so a file never ends in it.
  void record(const SignalQueue::Signal& signal) {
    silence_ += samplesIn(signal.at.restBefore);
    for (const ToneStep& step : signal.steps) {
      const std::int64_t count = std::int64_t{std::max(step.ms, 0)} * kSampleRate / 1000;
      if (stepHz(step) == 0) {
        silence_ += count;
        continue;
      }
      samples_.assign(static_cast<std::size_t>(std::min(silence_, kWavMaxSilence.count() * kSampleRate)),
                      std::int16_t{0});
      silence_ = 0;
      wave_.setFrequency(stepHz(step));
      wave_.render(count, samples_);
      writer_.write(samples_);
    }
  }

  WavWriter writer_;
  SquareWave wave_;
  std::int64_t silence_ = 0;  // samples of rest not written yet
  std::vector<std::int16_t> samples_;
  SignalQueue queue_;  // last: its thread records into the members above
};

// The Linux console's bell, switched at each step's time by the queue's
// thread; the end of the program silences it at once.
class ConsoleBellTones final : public SignalOutput {
 public:
  explicit ConsoleBellTones(std::function<void(int)> bellTone)
      : bellTone_(std::move(bellTone)),
        queue_([] { return std::chrono::steady_clock::now(); }, SignalQueue::AtClose::Cut,
               [this](const auto& s) { ring(s); }) {}
  ~ConsoleBellTones() override { queue_.close(); }

  void play(std::span<const ToneStep> signal) override { queue_.push(signal); }
  bool waitUntilSilent(std::chrono::milliseconds limit) override { return queue_.waitUntilDone(limit); }

 private:
  void ring(const SignalQueue::Signal& signal) {
    ToneTime at = signal.at.start;
    bool sounding = false;
    if (queue_.waitUntil(at)) {
      for (const ToneStep& step : signal.steps) {
        if (stepHz(step) > 0 || sounding) bellTone_(stepHz(step));
        sounding = stepHz(step) > 0;
        at += std::chrono::milliseconds(step.ms);
        if (!queue_.waitUntil(at)) break;
      }
    }
    if (sounding) bellTone_(0);
  }

  std::function<void(int)> bellTone_;
  SignalQueue queue_;  // last: its thread rings the bell above
};

}  // namespace

void risingSweep(Console& con) { con.playSignal(kRisingSweep); }

void tripleBeep(Console& con) { con.playSignal(kTripleBeep); }

ToneGuard::ToneGuard(Console& con, std::unique_ptr<SignalOutput> output, ToneBackend backend)
    : con_(&con), output_(std::move(output)), backend_(backend) {
  con_->setToneOutput(output_.get());
}

ToneGuard::~ToneGuard() { release(); }

ToneGuard::ToneGuard(ToneGuard&& other) noexcept
    : con_(other.con_), output_(std::move(other.output_)), backend_(other.backend_) {}

ToneGuard& ToneGuard::operator=(ToneGuard&& other) noexcept {
  if (this != &other) {
    release();
    con_ = other.con_;
    output_ = std::move(other.output_);
    backend_ = other.backend_;
    con_->setToneOutput(output_.get());
  }
  return *this;
}

bool ToneGuard::waitUntilSilent(std::chrono::milliseconds limit) const {
  return output_ == nullptr || output_->waitUntilSilent(limit);
}

void ToneGuard::release() noexcept {
  if (output_ == nullptr) return;
  con_->setToneOutput(nullptr);
  // The output's destructor cuts the tone, ends its thread, completes its file.
  output_.reset();
}

ToneGuard startTones(Console& con, ToneSettings settings) {
  const std::string_view sound = settings.sound;
  if (sound == "off") return ToneGuard(con, nullptr, ToneBackend::None);
  if (sound.starts_with("wav:")) {
    auto wav = std::make_unique<WavToneOutput>(std::string(sound.substr(4)), std::move(settings.clock));
    return ToneGuard(con, std::move(wav), ToneBackend::Wav);
  }
  if (auto alsa = openAlsaTones(settings.alsaDevice))
    return ToneGuard(con, std::move(alsa), ToneBackend::Alsa);
  if (settings.bellTone) {
    return ToneGuard(con, std::make_unique<ConsoleBellTones>(std::move(settings.bellTone)),
                     ToneBackend::ConsoleBell);
  }
  return ToneGuard(con, nullptr, ToneBackend::None);
}

ToneGuard startTones(Console& con, std::function<void(int)> bellTone) {
  ToneSettings settings;
  const char* sound = setting("TARVIK_SOUND");
  settings.sound = sound != nullptr ? sound : "";
  settings.bellTone = std::move(bellTone);
  return startTones(con, std::move(settings));
}

}  // namespace units
