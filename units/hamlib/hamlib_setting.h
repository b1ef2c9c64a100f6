// A hamlib device's setting, in one of two forms: "NAME:HOST:PORT" (a daemon
// of hamlib's on the network, such as rotctld or rigctld, reached through
// hamlib's NET model for it) or "hamlib:MODEL:DEVICE[:BAUD]" (that hamlib
// model on that device, opened in this process). Texts are CP437.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace units {

struct HamlibSetting {
  int model = 0;     // hamlib's model number
  std::string path;  // HOST:PORT or the device
  int baud = 0;      // 0: the model's default
};

// What a device's setting is called and how its network form reads.
struct HamlibSettingForm {
  const char* variable;  // the setting's name, for the message
  const char* daemon;    // the network form's name: "rotctld" for "rotctld:HOST:PORT"
  int networkModel;      // hamlib's NET model for that daemon
};

// The setting's text taken apart; nullopt with `error` set (German, CP437)
// when it is not of one of the two forms.
std::optional<HamlibSetting> parseHamlibSetting(std::string_view text, const HamlibSettingForm& form,
                                                std::string& error);

}  // namespace units
