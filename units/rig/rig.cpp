// The rig on the hamlib layer: its device opens a RIG handle and reads the
// current VFO's frequency and mode when polled; the layer's thread does the
// rest.
#include "units/rig/rig.h"

#include <hamlib/rig.h>

#include <cmath>
#include <utility>

#include "units/text/cp437.h"
#include "units/text/messages.h"

namespace units {
namespace {

constexpr HamlibSettingForm kRigForm{kRigVariable, "rigctld", RIG_MODEL_NETRIGCTL};

struct AmateurBand {
  std::int64_t lowKHz, highKHz;
};

// The amateur bands from 160 m up, each from the lowest to the highest edge
// of the three IARU regions' allocations (as the exporter's bands above 50 MHz).
constexpr AmateurBand kAmateurBands[] = {
    {1'800, 2'000},              // 160 m
    {3'500, 4'000},              // 80 m
    {5'250, 5'450},              // 60 m
    {7'000, 7'300},              // 40 m
    {10'100, 10'150},            // 30 m
    {14'000, 14'350},            // 20 m
    {18'068, 18'168},            // 17 m
    {21'000, 21'450},            // 15 m
    {24'890, 24'990},            // 12 m
    {28'000, 29'700},            // 10 m
    {50'000, 54'000},            // 6 m
    {70'000, 71'000},            // 4 m
    {144'000, 148'000},          // 2 m
    {222'000, 225'000},          // 1,25 m
    {420'000, 450'000},          // 70 cm
    {902'000, 928'000},          // 33 cm
    {1'240'000, 1'300'000},      // 23 cm
    {2'300'000, 2'450'000},      // 13 cm
    {3'300'000, 3'600'000},      // 9 cm
    {5'650'000, 5'925'000},      // 6 cm
    {10'000'000, 10'500'000},    // 3 cm
    {24'000'000, 24'250'000},    // 1,2 cm
    {47'000'000, 47'200'000},    // 6 mm
    {75'500'000, 81'000'000},    // 4 mm
    {119'980'000, 123'000'000},  // 2,5 mm
    {134'000'000, 149'000'000},  // 2 mm
    {241'000'000, 250'000'000},  // 1 mm
};

// What a model cannot tell is unknown, not a failure of the rig.
bool untold(int code) { return code == -RIG_ENIMPL || code == -RIG_ENAVAIL; }

}  // namespace

std::optional<RigSetting> parseRigSetting(std::string_view text, std::string& error) {
  return parseHamlibSetting(text, kRigForm, error);
}

std::optional<std::int64_t> amateurFrequency(double hz) {
  if (!std::isfinite(hz) || hz < 0 || hz > 1e12) return std::nullopt;
  const std::int64_t whole = std::llround(hz);
  for (const AmateurBand& band : kAmateurBands)
    if (whole >= band.lowKHz * 1000 && whole <= band.highKHz * 1000) return whole;
  return std::nullopt;
}

std::string frequencyText(std::int64_t hz) {
  const std::string kHz = std::to_string(hz / 1000 % 1000);
  return std::to_string(hz / 1'000'000) + "." + std::string(3 - kHz.size(), '0') + kHz + "," +
         std::to_string(hz / 100 % 10);
}

std::string rigText(const RigView& view) {
  if (!view.on) return "";
  std::string text = view.frequency ? frequencyText(*view.frequency) : utf8ToCp437(tr("Frequenz unbekannt"));
  if (!view.mode.empty()) text += " " + view.mode;
  return text;
}

class Rig::Device final : public HamlibDevice {
 public:
  Device(RigSetting setting, std::chrono::milliseconds pollEvery)
      : HamlibDevice(std::move(setting), pollEvery, "rig_pathname") {}

  // Under the lock, as `locked` runs it.
  RigView view() const {
    RigView shown = view_;
    shown.on = isOn();
    return shown;
  }

 private:
  bool create(int model) override { return (rig_ = rig_init(static_cast<rig_model_t>(model))) != nullptr; }
  int configure(const char* name, const char* value) override {
    return rig_set_conf(rig_, rig_token_lookup(rig_, name), value);
  }
  int open() override { return rig_open(rig_); }
  void destroy(bool opened) override {
    if (opened) rig_close(rig_);
    rig_cleanup(rig_);
    rig_ = nullptr;
  }

  int poll() override {
    freq_t hz = 0;
    const int freqCode = rig_get_freq(rig_, RIG_VFO_CURR, &hz);
    if (freqCode != RIG_OK && !untold(freqCode)) return freqCode;
    rmode_t mode = RIG_MODE_NONE;
    pbwidth_t width = 0;
    const int modeCode = rig_get_mode(rig_, RIG_VFO_CURR, &mode, &width);
    if (modeCode != RIG_OK && !untold(modeCode)) return modeCode;
    const char* name = modeCode == RIG_OK ? rig_strrmode(mode) : nullptr;
    locked([&] {
      view_.frequency = freqCode == RIG_OK ? amateurFrequency(hz) : std::nullopt;
      view_.mode = name != nullptr ? name : "";
    });
    return RIG_OK;
  }

  // An off rig tells nothing: a contact logged meanwhile has no frequency.
  void forget() override {
    view_.frequency.reset();
    view_.mode.clear();
  }

  RigView view_;        // under the lock; `on` is the layer's
  RIG* rig_ = nullptr;  // only the thread touches it
};

Rig::Rig(RigSetting setting, std::chrono::milliseconds pollEvery)
    : device_(std::make_shared<Device>(std::move(setting), pollEvery)), thread_(device_) {}

Rig::~Rig() = default;

RigView Rig::view() const {
  return device_->locked([&] { return device_->view(); });
}

std::optional<std::string> Rig::takeStop() { return device_->takeStop(); }

}  // namespace units
