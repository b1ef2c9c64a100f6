#include "units/sound/tones.h"

#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "units/sound/wav_writer.h"
#include "units/text/fatal_error.h"

namespace units {

namespace {

struct ToneStep {
  int hz;  // 0: silence
  int ms;
};

constexpr std::array<ToneStep, 5> kTripleBeep{{{700, 100}, {0, 50}, {700, 300}, {0, 50}, {700, 100}}};

constexpr int kSweepSteps = 50;
constexpr int kSweepStepHz = 100;
constexpr int kSweepStepMs = 4;

// The rest between two signals that goes into a WAV file: the file shows the
// signals and their spacing without growing by hours of idle time.
constexpr std::chrono::seconds kWavMaxSilence{1};

class WavToneOutput final : public ToneOutput {
 public:
  WavToneOutput(const std::string& path, std::function<ToneTime()> clock)
      : writer_(path), clock_(std::move(clock)), timeline_(clock_()) {}
  ~WavToneOutput() override {
    try {
      stopTone();
      writer_.finish();
    } catch (const FatalError&) {
      // The exit step has no one to report to.
    }
  }

  void startTone(int hz) override { change(hz); }
  void stopTone() override { change(0); }

 private:
  // Writes the samples for the time since the last change, then changes.
  // Silence goes out only when a tone follows it, so a file never ends in it.
  void change(int hz) {
    if (hz == 0 && timeline_.frequency() == 0) return;
    const ToneTime now = clock_();
    timeline_.shortenSilence(now, kWavMaxSilence);
    timeline_.renderUntil(now, samples_);
    writer_.write(samples_);
    samples_.clear();
    timeline_.setFrequency(hz);
  }

  WavWriter writer_;
  std::function<ToneTime()> clock_;
  ToneTimeline timeline_;
  std::vector<std::int16_t> samples_;
};

class ConsoleBellTones final : public ToneOutput {
 public:
  explicit ConsoleBellTones(std::function<void(int)> bellTone) : bellTone_(std::move(bellTone)) {}

  void startTone(int hz) override {
    bellTone_(hz);
    sounding_ = true;
  }
  void stopTone() override {
    if (!sounding_) return;
    bellTone_(0);
    sounding_ = false;
  }

 private:
  std::function<void(int)> bellTone_;
  bool sounding_ = false;
};

}  // namespace

void risingSweep(Console& con) {
  for (int i = 1; i <= kSweepSteps; ++i) {
    con.startTone(kSweepStepHz * i);
    con.pause(kSweepStepMs);
  }
  con.stopTone();
}

void tripleBeep(Console& con) {
  for (const ToneStep& step : kTripleBeep) {
    if (step.hz > 0) {
      con.startTone(step.hz);
    } else {
      con.stopTone();
    }
    con.pause(step.ms);
  }
  con.stopTone();
}

ToneGuard::ToneGuard(Console& con, std::unique_ptr<ToneOutput> output, ToneBackend backend)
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

void ToneGuard::release() noexcept {
  if (output_ == nullptr) return;
  con_->setToneOutput(nullptr);
  // The output's destructor stops the tone, ends its thread, completes its file.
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
  const char* sound = std::getenv("TARVIK_SOUND");
  settings.sound = sound != nullptr ? sound : "";
  settings.bellTone = std::move(bellTone);
  return startTones(con, std::move(settings));
}

}  // namespace units
