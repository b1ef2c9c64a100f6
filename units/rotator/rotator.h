// The rotator unit: an antenna rotator through hamlib, worked from a thread of
// its own so that nobody waits for it. The setting TARVIK_ROTATOR names it:
// "rotctld:HOST:PORT" (a rotctld on the network, hamlib's NET rotctl model)
// or "hamlib:MODEL:DEVICE[:BAUD]" (a rotator of that hamlib model on that
// device, opened in this process). The thread reads the heading about once a
// second and turns the antenna when asked. A heading beyond the rotator's
// end stops is not asked for: the rotator stays on and a notice names the
// range it reaches. A rotator that does not answer or goes away is closed and
// the reason kept for the caller; while off it is tried again every few
// seconds, quietly, and a turn tries at once. Texts are CP437.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "units/hamlib/hamlib_device.h"
#include "units/hamlib/hamlib_setting.h"

namespace units {

// The setting's name; the program reads it and hands its text to
// parseRotatorSetting.
inline constexpr const char* kRotatorVariable = "TARVIK_ROTATOR";

using RotatorSetting = HamlibSetting;

// The setting's text taken apart; nullopt with `error` set (German, CP437)
// when it is not of one of the two forms.
std::optional<RotatorSetting> parseRotatorSetting(std::string_view text, std::string& error);

// A heading as hamlib gives it (-180..180, or beyond 360 on an overlap) in
// whole degrees 0-359.
int headingDegrees(double azimuth);

// The azimuth to ask a rotator of minAz..maxAz for to face `degrees` (0-359):
// the heading itself, else one turn less, else one turn more; none when it
// lies beyond the end stops either way round.
std::optional<double> azimuthWithin(int degrees, double minAz, double maxAz);

// What the thread knows of the rotator.
struct RotatorView {
  bool on = false;             // open and answering
  std::optional<int> heading;  // last read, 0-359
  std::optional<int> target;   // the last turn asked for, 0-359
  friend bool operator==(const RotatorView&, const RotatorView&) = default;
};

class Rotator {
 public:
  // Starts the thread, which opens the rotator at once.
  explicit Rotator(RotatorSetting setting, std::chrono::milliseconds pollEvery = std::chrono::seconds(1));
  // Closes the rotator and ends the thread; a thread still caught in a
  // connection that never answers is left to end on its own.
  ~Rotator();
  Rotator(const Rotator&) = delete;
  Rotator& operator=(const Rotator&) = delete;

  // Hands the thread a turn to `degrees` (0-359) and returns at once; a
  // rotator switched off is tried again first, and why it fails is kept.
  void turnTo(int degrees);
  // Opens a rotator switched off again, without a turn.
  void reconnect();

  RotatorView view() const;
  // Why the thread switched the rotator off since the last call, if it did.
  std::optional<std::string> takeStop();
  // A notice for the operator that leaves the rotator on (a heading beyond
  // its end stops), since the last call; the whole text.
  std::optional<std::string> takeNotice();

 private:
  class Device;
  std::shared_ptr<Device> device_;  // shared with the thread, which may outlive us
  HamlibThread thread_;             // started last, ended first
};

}  // namespace units
