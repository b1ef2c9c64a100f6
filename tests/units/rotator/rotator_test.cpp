// The rotator unit: the setting's two forms, headings folded into 0-359, and
// the thread against hamlib's dummy rotator in this process, a real rotctld
// (read back with rotctl) and peers that go away or never answer.
#include "units/rotator/rotator.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <thread>

#include "tests/support/rotctld_daemon.h"
#include "tests/support/scratch_dir.h"

namespace units {
namespace {

using namespace std::chrono_literals;

// One row of the table below. In a row with model 0 the text must be refused, and path and baud
// are not compared. Otherwise baud 0 means that the setting names no rate.
struct SettingCase {
  const char* text;
  int model;  // 0: not understood
  const char* path;
  int baud;
};

class RotatorSettingTest : public ::testing::TestWithParam<SettingCase> {};

TEST_P(RotatorSettingTest, TakesTheTwoFormsApart) {
  const SettingCase& c = GetParam();
  std::string error;
  std::optional<RotatorSetting> setting = parseRotatorSetting(c.text, error);
  // A refused setting must leave the optional empty and name the variable to correct in the error.
  // The return keeps the checks below from reading an empty optional.
  if (c.model == 0) {
    EXPECT_FALSE(setting.has_value()) << c.text;
    EXPECT_NE(error.find("TARVIK_ROTATOR"), std::string::npos);
    return;
  }
  ASSERT_TRUE(setting.has_value()) << c.text << ": " << error;
  EXPECT_EQ(setting->model, c.model);
  EXPECT_EQ(setting->path, c.path);
  EXPECT_EQ(setting->baud, c.baud);
}

// In the rotctld form host and port stay together as the path, under model 2. In the hamlib form a
// number after the device becomes the baud rate, as 9600 here. A written rate of 0 is refused, so
// a parsed 0 can only mean that none was given.
INSTANTIATE_TEST_SUITE_P(
    Table, RotatorSettingTest,
    ::testing::Values(SettingCase{"rotctld:127.0.0.1:4533", 2, "127.0.0.1:4533", 0},  // hamlib's NET rotctl
                      SettingCase{"rotctld:shack.local:4533", 2, "shack.local:4533", 0},
                      SettingCase{"hamlib:603:/dev/ttyUSB0", 603, "/dev/ttyUSB0", 0},
                      SettingCase{"hamlib:603:/dev/ttyUSB0:9600", 603, "/dev/ttyUSB0", 9600},
                      SettingCase{"hamlib:1:x", 1, "x", 0},
                      SettingCase{"rotctld:127.0.0.1", 0, "", 0},           // no port
                      SettingCase{"rotctld::4533", 0, "", 0},               // no host
                      SettingCase{"rotctld:host:45x", 0, "", 0},            // port not a number
                      SettingCase{"rotctld:host:70000", 0, "", 0},          // beyond the ports
                      SettingCase{"hamlib:easycomm:/dev/ttyS0", 0, "", 0},  // model by name
                      SettingCase{"hamlib:603", 0, "", 0},                  // no device
                      SettingCase{"hamlib:603:/dev/ttyS0:0", 0, "", 0},     // no baud rate
                      SettingCase{"rotor:1:x", 0, "", 0}, SettingCase{"", 0, "", 0}));

// Rounding comes before the last fold: 359.6 rounds to 360 and must give 0, not 360. Negative
// azimuths count back from north, so -165 is 360 - 165 = 195. NAN has no heading and gives 0.
TEST(RotatorTest, HeadingsFoldIntoWholeDegrees) {
  struct Case {
    double azimuth;
    int degrees;
  };
  for (const Case& c :
       {Case{0, 0}, Case{195.4, 195}, Case{-165, 195}, Case{-180, 180}, Case{180, 180}, Case{359.6, 0},
        Case{360, 0}, Case{370, 10}, Case{450, 90}, Case{-0.4, 0}, Case{NAN, 0}})
    EXPECT_EQ(headingDegrees(c.azimuth), c.degrees) << c.azimuth;
}

// Waits up to `limit` for `done`, looking every 20 ms.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 8s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  // One last look, for a condition that came true during the final sleep.
  return done();
}

TEST(RotatorTest, TheDummyInThisProcessTurnsToTheHeadingAskedFor) {
  Rotator rotator({1, "x", 0}, 100ms);
  ASSERT_TRUE(eventually([&] { return rotator.view().on; }));
  rotator.turnTo(366);  // asked as 6
  ASSERT_TRUE(eventually([&] { return rotator.view().heading == 6; })) << *rotator.view().heading;
  // The target is kept folded as well, 366 - 360 = 6, so it can be compared with the heading.
  EXPECT_EQ(rotator.view().target, 6);
  EXPECT_FALSE(rotator.takeStop().has_value());
}

TEST(RotatorTest, AnUnknownModelIsSwitchedOffWithItsNumber) {
  Rotator rotator({999999, "x", 0}, 100ms);
  std::optional<std::string> stop;
  // The report is stored while it is being polled for, because takeStop() hands it out once. The
  // wait ends at the first true result, so a later call cannot overwrite it with an empty one.
  ASSERT_TRUE(eventually([&] { return (stop = rotator.takeStop()).has_value(); }));
  EXPECT_EQ(*stop, "Modell 999999 unbekannt");
  EXPECT_FALSE(rotator.view().on);
}

// The daemon is built on the scratch directory, so dir must be declared first; it is then also
// destroyed last. Each test starts the daemon itself, since one of them needs its own limits.
class RotctldTest : public ::testing::Test {
 protected:
  test_support::ScratchDir dir;
  test_support::RotctldDaemon daemon{dir};

  RotatorSetting setting() const { return {2, "127.0.0.1:" + std::to_string(daemon.port()), 0}; }
};

TEST_F(RotctldTest, TurnsARealRotctldAndReadsItsHeading) {
  ASSERT_TRUE(daemon.start()) << daemon.log();
  Rotator rotator(setting(), 200ms);
  // Asked without waiting for the connection: a turn requested this early must not be lost.
  rotator.turnTo(8);
  ASSERT_TRUE(eventually([&] { return rotator.view().heading == 8; })) << daemon.log();
  // Asks the daemon itself, so the check does not rest on the unit's own view.
  std::optional<double> read = daemon.heading();
  ASSERT_TRUE(read.has_value()) << daemon.log();
  EXPECT_NEAR(*read, 8.0, 0.5);
}

TEST_F(RotctldTest, ARotctldThatGoesAwaySwitchesOffAndATurnTriesAgain) {
  ASSERT_TRUE(daemon.start()) << daemon.log();
  Rotator rotator(setting(), 100ms);
  // Waiting for a heading too makes sure the link has worked before the daemon is killed.
  ASSERT_TRUE(eventually([&] { return rotator.view().on && rotator.view().heading.has_value(); }));
  daemon.kill();
  std::optional<std::string> stop;
  ASSERT_TRUE(eventually([&] { return (stop = rotator.takeStop()).has_value(); }));
  EXPECT_NE(stop->find("(127.0.0.1:" + std::to_string(daemon.port()) + ")"), std::string::npos) << *stop;
  EXPECT_FALSE(rotator.view().on);

  // Off, it stays off and quiet until a turn asks for it again.
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(rotator.takeStop().has_value());
  rotator.turnTo(4);
  // The daemon is still dead, so this turn must end in a fresh report. Only its first 16
  // characters, the length of "keine Verbindung", are compared.
  ASSERT_TRUE(eventually([&] { return (stop = rotator.takeStop()).has_value(); }));
  EXPECT_EQ(stop->substr(0, 16), "keine Verbindung") << *stop;

  ASSERT_TRUE(daemon.start()) << daemon.log();
  // The failed attempt left the rotator off, so a new turn is needed. It uses the setting given at
  // construction, which means the restarted daemon has to listen on the same port.
  rotator.turnTo(4);
  ASSERT_TRUE(eventually([&] { return rotator.view().on && rotator.view().heading == 4; })) << daemon.log();
}

TEST_F(RotctldTest, ARotatorThatRefusesTheHeadingIsSwitchedOffSayingSo) {
  ASSERT_TRUE(daemon.start("min_az=0,max_az=90")) << daemon.log();
  Rotator rotator(setting(), 100ms);
  ASSERT_TRUE(eventually([&] { return rotator.view().on; }));
  rotator.turnTo(45);   // within its range
  // 195 is the same direction as -165, and both lie outside 0 to 90.
  rotator.turnTo(195);  // beyond it, either way round
  std::optional<std::string> stop;
  ASSERT_TRUE(eventually([&] { return (stop = rotator.takeStop()).has_value(); }));
  EXPECT_EQ(*stop, "Befehl abgelehnt (127.0.0.1:" + std::to_string(daemon.port()) + ")");
}

// The kernel completes the connection from the listen backlog although nobody calls accept().
// Connecting therefore succeeds and only the reply is missing, which must be reported differently
// from a failed connection.
TEST(RotatorTest, APeerThatNeverAnswersIsReportedWithinSeconds) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  // The port was left at 0 for bind() to pick a free one; this reads back which it was.
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  listen(listener, 4);  // takes the connection, never says a word
  Rotator rotator({2, "127.0.0.1:" + std::to_string(ntohs(address.sin_port)), 0}, 100ms);
  std::optional<std::string> stop;
  // The limit is shorter than the usual 8 s because the time to the report is part of what is
  // tested.
  ASSERT_TRUE(eventually([&] { return (stop = rotator.takeStop()).has_value(); }, 6s));
  EXPECT_EQ(stop->substr(0, 13), "keine Antwort") << *stop;
  close(listener);
}

}  // namespace
}  // namespace units
