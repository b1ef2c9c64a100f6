// The rotator on the hamlib layer: its device opens a ROT handle, reads the
// heading when polled and turns when asked; the layer's thread does the rest.
#include "units/rotator/rotator.h"

#include <hamlib/rotator.h>

#include <cmath>
#include <utility>

#include "units/text/cp437.h"
#include "units/text/messages.h"

namespace units {
namespace {

constexpr HamlibSettingForm kRotatorForm{kRotatorVariable, "rotctld", ROT_MODEL_NETROTCTL};

// A rotator turns a request beyond its end stops down as one of these; it
// still answers, so it stays on.
bool beyondEndStops(int code) { return code == -RIG_EINVAL || code == -RIG_EDOM; }

std::string beyondText(int degrees, double minAz, double maxAz) {
  return utf8ToCp437(
      msg("Rotor erreicht %1$d° nicht (%2$d-%3$d°)", degrees, std::lround(minAz), std::lround(maxAz)));
}

}  // namespace

std::optional<RotatorSetting> parseRotatorSetting(std::string_view text, std::string& error) {
  return parseHamlibSetting(text, kRotatorForm, error);
}

std::optional<double> azimuthWithin(int degrees, double minAz, double maxAz) {
  for (const double azimuth : {degrees + 0.0, degrees - 360.0, degrees + 360.0})
    if (azimuth >= minAz && azimuth <= maxAz) return azimuth;
  return std::nullopt;
}

int headingDegrees(double azimuth) {
  if (!std::isfinite(azimuth)) return 0;
  long whole = std::lround(std::fmod(azimuth, 360.0));
  return static_cast<int>(((whole % 360) + 360) % 360);
}

class Rotator::Device final : public HamlibDevice {
 public:
  Device(RotatorSetting setting, std::chrono::milliseconds pollEvery)
      : HamlibDevice(std::move(setting), pollEvery, "rot_pathname") {}

  // Under the lock, as `locked` and `ask` run it.
  RotatorView view() const {
    RotatorView shown = view_;
    shown.on = isOn();
    return shown;
  }
  std::optional<int> pendingTurn;
  std::optional<std::string> notice;

 private:
  bool create(int model) override { return (rot_ = rot_init(model)) != nullptr; }
  int configure(const char* name, const char* value) override {
    return rot_set_conf(rot_, rot_token_lookup(rot_, name), value);
  }
  int open() override { return rot_open(rot_); }
  void destroy(bool opened) override {
    if (opened) rot_close(rot_);
    rot_cleanup(rot_);
    rot_ = nullptr;
  }

  int poll() override {
    azimuth_t azimuth = 0;
    elevation_t elevation = 0;
    const int code = rot_get_position(rot_, &azimuth, &elevation);
    if (code == RIG_OK) locked([&] { view_.heading = headingDegrees(azimuth); });
    return code;
  }

  // Asks for the heading within the rotator's end stops (a rotator of
  // -180..180 takes 195 as -165, one with an overlap takes it as it is). One
  // it cannot reach is a notice naming its range, and the rotator stays on.
  int serve() override {
    const int degrees = *locked([&] { return std::exchange(pendingTurn, std::nullopt); });
    const double minAz = rot_->state.min_az, maxAz = rot_->state.max_az;
    const std::optional<double> azimuth = azimuthWithin(degrees, minAz, maxAz);
    const int code = azimuth ? rot_set_position(rot_, static_cast<azimuth_t>(*azimuth), 0) : -RIG_EDOM;
    if (code != RIG_OK && !beyondEndStops(code)) return code;
    locked([&] {
      if (code == RIG_OK)
        view_.target = degrees;
      else
        notice = beyondText(degrees, minAz, maxAz);
    });
    return RIG_OK;
  }

  bool hasRequest() const override { return pendingTurn.has_value(); }
  void dropRequests() override { pendingTurn.reset(); }
  // The turn asked for is forgotten: nobody may be carrying it out.
  void forget() override { view_.target.reset(); }

  RotatorView view_;    // under the lock; `on` is the layer's
  ROT* rot_ = nullptr;  // only the thread touches it
};

Rotator::Rotator(RotatorSetting setting, std::chrono::milliseconds pollEvery)
    : device_(std::make_shared<Device>(std::move(setting), pollEvery)), thread_(device_) {}

Rotator::~Rotator() = default;

void Rotator::turnTo(int degrees) {
  device_->ask([&] { device_->pendingTurn = ((degrees % 360) + 360) % 360; });
}

void Rotator::reconnect() { device_->reconnect(); }

RotatorView Rotator::view() const {
  return device_->locked([&] { return device_->view(); });
}

std::optional<std::string> Rotator::takeStop() { return device_->takeStop(); }

std::optional<std::string> Rotator::takeNotice() {
  return device_->locked([&] { return std::exchange(device_->notice, std::nullopt); });
}

}  // namespace units
