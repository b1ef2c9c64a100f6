#include "units/hamlib/hamlib_setting.h"

#include <charconv>

#include "units/text/cp437.h"
#include "units/text/messages.h"

namespace units {
namespace {

bool allDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<int> numberOf(std::string_view text, int highest) {
  if (!allDigits(text)) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > highest)
    return std::nullopt;
  return value;
}

// "HOST:PORT" after the daemon's name.
std::optional<HamlibSetting> networkSetting(std::string_view rest, int model) {
  const std::size_t colon = rest.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || !numberOf(rest.substr(colon + 1), 65535))
    return std::nullopt;
  return HamlibSetting{model, std::string(rest), 0};
}

// "MODEL:DEVICE[:BAUD]" after "hamlib:"; a device may hold colons itself.
std::optional<HamlibSetting> modelSetting(std::string_view rest) {
  const std::size_t colon = rest.find(':');
  std::optional<int> model = numberOf(rest.substr(0, colon), 1'000'000);
  if (!model || colon == std::string_view::npos) return std::nullopt;
  std::string_view device = rest.substr(colon + 1);
  int baud = 0;
  const std::size_t last = device.rfind(':');
  if (last != std::string_view::npos && allDigits(device.substr(last + 1))) {
    std::optional<int> rate = numberOf(device.substr(last + 1), 10'000'000);
    if (!rate) return std::nullopt;
    baud = *rate;
    device = device.substr(0, last);
  }
  if (device.empty()) return std::nullopt;
  return HamlibSetting{*model, std::string(device), baud};
}

std::string notUnderstood(std::string_view text, const HamlibSettingForm& form) {
  return utf8ToCp437(msg("%1$s nicht verstanden (%2$s:HOST:PORT oder hamlib:MODELL:GERÄT[:BAUD]): %3$s",
                         form.variable, form.daemon, text.substr(0, 60)));
}

}  // namespace

std::optional<HamlibSetting> parseHamlibSetting(std::string_view text, const HamlibSettingForm& form,
                                                std::string& error) {
  const std::string daemon = std::string(form.daemon) + ":";
  std::optional<HamlibSetting> setting;
  if (text.starts_with(daemon))
    setting = networkSetting(text.substr(daemon.size()), form.networkModel);
  else if (text.starts_with("hamlib:"))
    setting = modelSetting(text.substr(7));
  if (!setting) error = notUnderstood(text, form);
  return setting;
}

}  // namespace units
