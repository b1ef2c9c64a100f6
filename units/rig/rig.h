// The rig unit: a transceiver through hamlib, read from a thread of its own
// so that nobody waits for it. The setting TARVIK_RIG names it:
// "rigctld:HOST:PORT" (a rigctld on the network, hamlib's NET rigctl model)
// or "hamlib:MODEL:DEVICE[:BAUD]" (a rig of that hamlib model on that
// device, opened in this process). The thread reads frequency and mode about
// once a second; a frequency outside every amateur band is unknown. A rig
// that does not answer or goes away is switched off and the reason kept for
// the caller; while off it is tried again every few seconds, quietly, and
// taken up when it answers. Texts are CP437.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "units/hamlib/hamlib_device.h"
#include "units/hamlib/hamlib_setting.h"

namespace units {

// The setting's name; the program reads it and hands its text to
// parseRigSetting.
inline constexpr const char* kRigVariable = "TARVIK_RIG";

using RigSetting = HamlibSetting;

// The setting's text taken apart; nullopt with `error` set (German, CP437,
// naming TARVIK_RIG) when it is not of one of the two forms.
std::optional<RigSetting> parseRigSetting(std::string_view text, std::string& error);

// A frequency as hamlib reports it, in whole Hz, when it lies in an amateur
// band from 1.8 MHz up; none for 0 and everything between the bands.
std::optional<std::int64_t> amateurFrequency(double hz);

// The operator's form of a frequency: MHz, a point, the kHz in three digits,
// a comma and the hundreds of Hz, as a rig's display shows them (cut, not
// rounded): 144300000 is "144.300,0".
std::string frequencyText(std::int64_t hz);

// What the thread knows of the rig.
struct RigView {
  bool on = false;                        // open and answering
  std::optional<std::int64_t> frequency;  // Hz, within an amateur band
  std::string mode;                       // hamlib's name ("USB", "CW", "FM"); "" when unknown
  friend bool operator==(const RigView&, const RigView&) = default;
};

// The view as the form shows it: "144.300,0 USB", "Frequenz unbekannt" for
// a frequency outside the bands; "" while the rig is off.
std::string rigText(const RigView& view);

class Rig {
 public:
  // Starts the thread, which opens the rig at once.
  explicit Rig(RigSetting setting, std::chrono::milliseconds pollEvery = std::chrono::seconds(1));
  // Closes the rig and ends the thread within about two seconds; a thread
  // still caught in a connection that never answers is left to end on its own.
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // The last frequency and mode read; never waits for the rig.
  RigView view() const;
  // Why the thread switched the rig off since the last call, if it did
  // (the reason and the path: "keine Verbindung (127.0.0.1:4532)").
  std::optional<std::string> takeStop();

 private:
  class Device;
  std::shared_ptr<Device> device_;  // shared with the thread, which may outlive us
  HamlibThread thread_;             // started last, ended first
};

}  // namespace units
