// The program's two signals and the tone output behind Console::playSignal.
// The output is chosen once at start-up: the ALSA default device, silence, or
// a WAV file; where no audio device opens, the Linux console's bell tone or
// silence. A failing audio device is never an error and nothing is ever
// reported on the screen. A signal returns at once and sounds beside the
// program, its steps timed on the steady clock, after the signal before it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "units/console/console.h"
#include "units/sound/signal_queue.h"
#include "units/sound/square_wave.h"

namespace units {

// A rising sweep 100, 200 ... 5000 Hz of 4 ms each, then silence (200 ms).
// Returns at once.
void risingSweep(Console& con);
// 700 Hz for 100 ms, 300 ms and 100 ms with 50 ms of silence between, then
// silence (600 ms). Returns at once.
void tripleBeep(Console& con);

enum class ToneBackend { None, Alsa, Wav, ConsoleBell };

struct ToneSettings {
  std::string sound;  // TARVIK_SOUND: "" (unset), "off" or "wav:PATH"
  // The terminal's own tone where it has one (the Linux console's bell; 0
  // silences it), the fallback when no audio device opens; empty elsewhere.
  std::function<void(int hz)> bellTone;
  std::string alsaDevice = "default";
  // The steady clock that places the WAV output's samples; tests drive it.
  std::function<ToneTime()> clock = [] { return std::chrono::steady_clock::now(); };
};

// The tones' exit step: unregisters the output from the console, cuts a
// signal still sounding (the program's end is never held by one), ends the
// output's thread and completes the WAV file with every signal given.
class ToneGuard {
 public:
  ToneGuard(Console& con, std::unique_ptr<SignalOutput> output, ToneBackend backend);
  ~ToneGuard();
  ToneGuard(ToneGuard&& other) noexcept;
  ToneGuard& operator=(ToneGuard&& other) noexcept;
  ToneGuard(const ToneGuard&) = delete;
  ToneGuard& operator=(const ToneGuard&) = delete;

  ToneBackend backend() const { return backend_; }
  // Waits until the signals given so far have sounded, at most `limit`; true
  // when they have (at once without an output).
  bool waitUntilSilent(std::chrono::milliseconds limit) const;

 private:
  void release() noexcept;

  Console* con_;
  std::unique_ptr<SignalOutput> output_;
  ToneBackend backend_;
};

// Chooses the output by TARVIK_SOUND and registers it with `con`; `bellTone`
// as in ToneSettings. Throws FatalError only when a WAV file named by
// TARVIK_SOUND cannot be made.
ToneGuard startTones(Console& con, std::function<void(int hz)> bellTone = {});
ToneGuard startTones(Console& con, ToneSettings settings);

// The ALSA output on `device`, fed by its own audio thread; nullptr when the
// device does not open.
std::unique_ptr<SignalOutput> openAlsaTones(const std::string& device);

}  // namespace units
