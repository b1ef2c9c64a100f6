// The two forms of a hamlib device's setting, for a device's form of its own.
#include "units/hamlib/hamlib_setting.h"

#include <gtest/gtest.h>

namespace units {
namespace {

constexpr HamlibSettingForm kTestForm{"TARVIK_GERAET", "testd", 77};

struct FormCase {
  const char* text;
  int model;  // 0: not understood
  const char* path;
  int baud;
  const char* why;
};

class HamlibSettingTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(HamlibSettingTest, TakesTheTwoFormsApart) {
  const FormCase& c = GetParam();
  std::string error;
  std::optional<HamlibSetting> setting = parseHamlibSetting(c.text, kTestForm, error);
  if (c.model == 0) {
    EXPECT_FALSE(setting.has_value()) << c.why;
    EXPECT_EQ(error,
              "TARVIK_GERAET nicht verstanden (testd:HOST:PORT oder hamlib:MODELL:GER\x8E"
              "T[:BAUD]): " +
                  std::string(c.text).substr(0, 60))
        << c.why;
    return;
  }
  ASSERT_TRUE(setting.has_value()) << c.why << ": " << error;
  EXPECT_EQ(setting->model, c.model) << c.why;
  EXPECT_EQ(setting->path, c.path) << c.why;
  EXPECT_EQ(setting->baud, c.baud) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HamlibSettingTest,
    ::testing::Values(
        FormCase{"testd:127.0.0.1:4532", 77, "127.0.0.1:4532", 0, "the daemon through the form's NET model"},
        FormCase{"testd:shack.local:4532", 77, "shack.local:4532", 0, "a host by name"},
        FormCase{"testd:[::1]:4532", 77, "[::1]:4532", 0, "the port after the last colon"},
        FormCase{"hamlib:3073:/dev/ttyUSB0", 3073, "/dev/ttyUSB0", 0, "a model on a device"},
        FormCase{"hamlib:3073:/dev/ttyUSB0:19200", 3073, "/dev/ttyUSB0", 19200, "with a baud rate"},
        FormCase{"hamlib:1:/dev/serial/by-id/usb-x:if00:4800", 1, "/dev/serial/by-id/usb-x:if00", 4800,
                 "a device with a colon of its own"},
        FormCase{"hamlib:1:x", 1, "x", 0, "a one-letter device"},
        FormCase{"testd:127.0.0.1", 0, "", 0, "no port"}, FormCase{"testd::4532", 0, "", 0, "no host"},
        FormCase{"testd:host:45x", 0, "", 0, "a port that is no number"},
        FormCase{"testd:host:0", 0, "", 0, "port 0"},
        FormCase{"testd:host:70000", 0, "", 0, "beyond the ports"},
        FormCase{"rotctld:host:4533", 0, "", 0, "another device's daemon"},
        FormCase{"hamlib:ic7300:/dev/ttyUSB0", 0, "", 0, "a model by name"},
        FormCase{"hamlib:3073", 0, "", 0, "no device"}, FormCase{"hamlib:3073:", 0, "", 0, "an empty device"},
        FormCase{"hamlib:3073:/dev/ttyS0:0", 0, "", 0, "baud rate 0"},
        FormCase{"hamlib:3073:/dev/ttyS0:99999999", 0, "", 0, "beyond the baud rates"},
        FormCase{"TESTD:host:4532", 0, "", 0, "the names are lower case"},
        FormCase{"testd:host:4532 hamlib:1:/dev/ttyS0 with a long tail that the message cuts off", 0, "", 0,
                 "a long text, cut in the message"},
        FormCase{"", 0, "", 0, "empty"}));

}  // namespace
}  // namespace units
