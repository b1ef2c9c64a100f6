// The rotator unit: the setting's two forms, headings folded into 0-359 and
// fitted between end stops, and the thread against hamlib's dummy rotator in
// this process, a real rotctld (read back with rotctl, with end stops, killed
// and started again) and peers that refuse, never answer or never connect.
#include "units/rotator/rotator.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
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

TEST(RotatorTest, AHeadingIsAskedForWithinTheEndStopsOrNotAtAll) {
  struct Case {
    int degrees;
    double minAz, maxAz;
    std::optional<double> azimuth;
  };
  for (const Case& c :
       {Case{195, -180, 180, -165}, Case{5, -180, 180, 5}, Case{180, -180, 180, 180}, Case{195, 0, 450, 195},
        Case{45, 0, 450, 45}, Case{10, 180, 540, 370}, Case{0, 0, 300, 0}, Case{300, 0, 300, 300},
        Case{301, 0, 300, std::nullopt}, Case{354, 0, 300, std::nullopt}, Case{195, 0, 90, std::nullopt},
        Case{200, -90, 180, std::nullopt}, Case{270, -90, 180, -90}})
    EXPECT_EQ(azimuthWithin(c.degrees, c.minAz, c.maxAz), c.azimuth)
        << c.degrees << " in " << c.minAz << ".." << c.maxAz;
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

// Killed, it is off with the reason; a turn meanwhile tries at once and says
// why it fails; started again on the same port, the thread takes it up
// without being asked.
TEST_F(RotctldTest, ARotctldThatGoesAwayIsTakenUpAgainWhenItComesBack) {
  ASSERT_TRUE(daemon.start()) << daemon.log();
  Rotator rotator(setting(), 100ms);
  rotator.turnTo(2);
  ASSERT_TRUE(eventually([&] { return rotator.view().heading == 2; })) << daemon.log();
  daemon.kill();
  std::optional<std::string> stop;
  ASSERT_TRUE(eventually([&] { return (stop = rotator.takeStop()).has_value(); }));
  EXPECT_NE(stop->find("(127.0.0.1:" + std::to_string(daemon.port()) + ")"), std::string::npos) << *stop;
  EXPECT_FALSE(rotator.view().on);

  rotator.turnTo(4);
  ASSERT_TRUE(eventually([&] { return (stop = rotator.takeStop()).has_value(); }));
  EXPECT_EQ(stop->substr(0, 16), "keine Verbindung") << *stop;

  ASSERT_TRUE(daemon.start()) << daemon.log();
  ASSERT_TRUE(eventually([&] { return rotator.view().on; }, 12s)) << daemon.log();
  EXPECT_FALSE(rotator.takeStop().has_value());
  EXPECT_FALSE(rotator.view().target.has_value());  // the new rotctld was never asked for 2
  rotator.turnTo(4);
  ASSERT_TRUE(eventually([&] { return rotator.view().heading == 4; })) << daemon.log();
}

struct EndStopCase {
  const char* conf;  // rotctld's -C
  int degrees;
  const char* notice;
};

class RotctldEndStopTest : public RotctldTest, public ::testing::WithParamInterface<EndStopCase> {};

// A heading beyond the end stops is not asked for, or is turned down by
// hamlib itself; either way the rotator stays on, its heading still read,
// the notice names what it reaches, and the next heading within is turned to.
TEST_P(RotctldEndStopTest, AHeadingBeyondTheEndStopsIsANoticeAndTheRotatorStaysOn) {
  const EndStopCase& c = GetParam();
  ASSERT_TRUE(daemon.start(c.conf)) << daemon.log();
  Rotator rotator(setting(), 100ms);
  rotator.turnTo(20);
  ASSERT_TRUE(eventually([&] { return rotator.view().heading == 20; })) << daemon.log();
  rotator.turnTo(c.degrees);
  std::optional<std::string> notice;
  ASSERT_TRUE(eventually([&] { return (notice = rotator.takeNotice()).has_value(); }));
  EXPECT_EQ(*notice, c.notice);
  EXPECT_FALSE(rotator.takeStop().has_value());
  const RotatorView view = rotator.view();
  EXPECT_TRUE(view.on);
  EXPECT_EQ(view.heading, 20);
  EXPECT_EQ(view.target, 20);
  rotator.turnTo(25);
  ASSERT_TRUE(eventually([&] { return rotator.view().heading == 25; })) << daemon.log();
  EXPECT_NEAR(daemon.heading().value_or(-1), 25.0, 0.5) << daemon.log();
}

INSTANTIATE_TEST_SUITE_P(
    Table, RotctldEndStopTest,
    ::testing::Values(EndStopCase{"min_az=0,max_az=300", 354, "Rotor erreicht 354\xF8 nicht (0-300\xF8)"},
                      EndStopCase{"min_az=0,max_az=90", 195, "Rotor erreicht 195\xF8 nicht (0-90\xF8)"},
                      // South zero: hamlib takes 150 as 330, beyond the stop, and turns it down.
                      EndStopCase{"min_az=0,max_az=300,south_zero=1", 150,
                                  "Rotor erreicht 150\xF8 nicht (0-300\xF8)"}));

// A listening socket of 127.0.0.1 on a free port.
struct Listener {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int port = 0;
  explicit Listener(int backlog) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 && listen(fd, backlog) == 0)
      port = ntohs(address.sin_port);
  }
  ~Listener() { close(fd); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  std::string path() const { return "127.0.0.1:" + std::to_string(port); }
};

// A peer that takes each connection and hangs up: the rotator never opens.
// It is reported once and tried again every few seconds, not more often.
TEST(RotatorTest, WhileOffItIsTriedAgainEveryFewSecondsQuietly) {
  Listener listener(8);
  ASSERT_NE(listener.port, 0);
  std::atomic<int> tries = 0;
  std::thread peer([&] {
    for (int fd; (fd = accept(listener.fd, nullptr, nullptr)) >= 0; close(fd)) ++tries;
  });
  std::optional<std::string> first;
  {
    Rotator rotator({2, listener.path(), 0}, 100ms);
    ASSERT_TRUE(eventually([&] { return (first = rotator.takeStop()).has_value(); }));
    std::this_thread::sleep_for(8s);
    EXPECT_FALSE(rotator.takeStop().has_value());
    EXPECT_FALSE(rotator.view().on);
  }
  const int seen = tries;
  shutdown(listener.fd, SHUT_RDWR);  // ends the peer's accept
  peer.join();
  EXPECT_EQ(*first, "keine Verbindung (" + listener.path() + ")");
  EXPECT_GE(seen, 2);  // it was tried again
  EXPECT_LE(seen, 5);  // about every three seconds, not in a loop
}

// A host that drops the connection request keeps hamlib's connect waiting
// for minutes; the end does not wait for it.
TEST(RotatorTest, TheEndDoesNotWaitForAConnectionNobodyAnswers) {
  Listener listener(0);
  ASSERT_NE(listener.port, 0);
  // Connections nobody accepts fill the queue; the next request is dropped.
  std::vector<int> queued;
  for (int i = 0; i < 4; ++i) {
    queued.push_back(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(listener.port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(queued.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  const auto start = std::chrono::steady_clock::now();
  {
    Rotator rotator({2, listener.path(), 0}, 100ms);
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(rotator.takeStop().has_value());  // still waiting for the connection
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);  // hamlib alone: over a minute
  for (int fd : queued) close(fd);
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
