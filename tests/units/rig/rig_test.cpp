// The rig unit: its setting, frequencies within the amateur bands and their
// text, and the thread against hamlib's dummy rig in this process, a real
// rigctld tuned with rigctl (killed and started again) and a peer that never
// answers.
#include "units/rig/rig.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>

#include "tests/support/eventually.h"
#include "tests/support/rigctld_daemon.h"
#include "tests/support/scratch_dir.h"

// hamlib 4.5 keeps 752 bytes of each open of its NET rigctl model in a place
// the next open takes over, so a rig taken up again leaves those of the open
// before; the leak checker is not to count hamlib's own.
extern "C" const char* __lsan_default_suppressions() { return "leak:libhamlib.so\n"; }

namespace units {
namespace {

using namespace std::chrono_literals;
using test_support::eventually;

TEST(RigTest, TheSettingIsRigctldOrAHamlibModel) {
  struct Case {
    const char* text;
    std::optional<int> model;  // none: not understood
    const char* path;
  };
  for (const Case& c : {Case{"rigctld:127.0.0.1:4532", 2, "127.0.0.1:4532"},  // hamlib's NET rigctl
                        Case{"hamlib:3073:/dev/ttyUSB0", 3073, "/dev/ttyUSB0"},
                        Case{"rotctld:127.0.0.1:4533", std::nullopt, ""},  // the rotator's daemon
                        Case{"rigctld:4532", std::nullopt, ""}}) {
    std::string error;
    std::optional<RigSetting> setting = parseRigSetting(c.text, error);
    ASSERT_EQ(setting.has_value(), c.model.has_value()) << c.text << ": " << error;
    if (setting) {
      EXPECT_EQ(setting->model, c.model);
      EXPECT_EQ(setting->path, c.path);
    } else {
      EXPECT_EQ(error.rfind("TARVIK_RIG nicht verstanden (rigctld:HOST:PORT", 0), 0u) << error;
    }
  }
}

TEST(RigTest, OnlyAFrequencyWithinAnAmateurBandIsKnown) {
  struct Case {
    double hz;
    std::optional<std::int64_t> known;
    const char* why;
  };
  for (const Case& c :
       {Case{144'300'000, 144'300'000, "2 m"}, Case{432'200'000.4, 432'200'000, "whole Hz"},
        Case{1'800'000, 1'800'000, "the lowest edge"}, Case{1'799'999, std::nullopt, "below 160 m"},
        Case{28'500'000, 28'500'000, "10 m"}, Case{10'368'100'000, 10'368'100'000, "3 cm"},
        Case{148'000'000, 148'000'000, "an upper edge"}, Case{148'000'001, std::nullopt, "above 2 m"},
        Case{100'000'000, std::nullopt, "broadcast"}, Case{0, std::nullopt, "nothing reported"},
        Case{-9.2e18, std::nullopt, "what a dummy keeps of 1e20"}, Case{1e20, std::nullopt, "huge"},
        Case{NAN, std::nullopt, "not a number"}})
    EXPECT_EQ(amateurFrequency(c.hz), c.known) << c.why;
}

TEST(RigTest, AFrequencyReadsAsOnTheRigsDisplay) {
  struct Case {
    std::int64_t hz;
    const char* text;
  };
  for (const Case& c : {Case{144'300'000, "144.300,0"}, Case{432'200'000, "432.200,0"},
                        Case{1'836'550, "1.836,5"}, Case{7'005'600, "7.005,6"}, Case{50'090'099, "50.090,0"},
                        Case{144'000'000, "144.000,0"}, Case{10'368'100'049, "10368.100,0"}})
    EXPECT_EQ(frequencyText(c.hz), c.text) << c.hz;
}

TEST(RigTest, TheFormShowsFrequencyAndModeOfARigThatIsOn) {
  struct Case {
    RigView view;
    const char* text;
  };
  for (const Case& c :
       {Case{{true, 144'300'000, "USB"}, "144.300,0 USB"}, Case{{true, 432'200'000, ""}, "432.200,0"},
        Case{{true, std::nullopt, "CW"}, "Frequenz unbekannt CW"}, Case{{false, 144'300'000, "USB"}, ""}})
    EXPECT_EQ(rigText(c.view), c.text);
}

TEST(RigTest, TheDummyInThisProcessIsRead) {
  Rig rig({1, "/dev/null", 0}, 100ms);
  ASSERT_TRUE(eventually([&] { return rig.view().frequency.has_value(); }));
  const RigView view = rig.view();
  EXPECT_TRUE(view.on);
  EXPECT_FALSE(view.mode.empty());
  EXPECT_EQ(rig.takeStop(), std::nullopt);
}

TEST(RigTest, AnUnknownModelIsSwitchedOffWithItsNumber) {
  Rig rig({999999, "/dev/null", 0}, 100ms);
  std::optional<std::string> stop;
  ASSERT_TRUE(eventually([&] { return (stop = rig.takeStop()).has_value(); }));
  EXPECT_EQ(*stop, "Modell 999999 unbekannt");
  EXPECT_EQ(rig.view(), RigView{});
}

class RigctldTest : public ::testing::Test {
 protected:
  test_support::ScratchDir dir;
  test_support::RigctldDaemon daemon{dir};

  RigSetting setting() const { return {2, "127.0.0.1:" + std::to_string(daemon.port()), 0}; }
  // rigctl only once the rig is connected: hamlib 4.5's rigctld may close a
  // connection it accepts while it closes the one before.
  bool tuneWhenOn(const Rig& rig, std::int64_t hz, const std::string& mode, int width) const {
    return eventually([&] { return rig.view().on; }) && daemon.tune(hz, mode, width);
  }
  bool shows(const Rig& rig, std::optional<std::int64_t> hz, const std::string& mode) const {
    return eventually([&] {
      const RigView view = rig.view();
      return view.on && view.frequency == hz && view.mode == mode;
    });
  }
};

// Tuned by another program, the rig is read within a poll or two; a
// frequency between the bands is unknown, its mode still shown.
TEST_F(RigctldTest, FrequencyAndModeFollowTheRig) {
  ASSERT_TRUE(daemon.start()) << daemon.log();
  Rig rig(setting(), 200ms);
  struct Tuning {
    std::int64_t hz;
    const char* mode;
    int width;
    bool inBand;
  };
  for (const Tuning& t : {Tuning{432'200'000, "CW", 500, true}, Tuning{144'300'000, "USB", 2400, true},
                          Tuning{100'000'000, "FM", 15000, false}, Tuning{1'836'500, "LSB", 2400, true}}) {
    ASSERT_TRUE(tuneWhenOn(rig, t.hz, t.mode, t.width)) << daemon.log();
    EXPECT_TRUE(shows(rig, t.inBand ? std::optional(t.hz) : std::nullopt, t.mode))
        << t.hz << " " << t.mode << ": " << rigText(rig.view()) << "\n"
        << daemon.log();
  }
  EXPECT_EQ(rig.takeStop(), std::nullopt) << daemon.log();
}

// Killed, the rig is off with the reason, once, and tells nothing; started
// again on the same port, the thread takes it up without being asked.
TEST_F(RigctldTest, ARigctldThatGoesAwayIsANoticeAndIsTakenUpAgain) {
  ASSERT_TRUE(daemon.start()) << daemon.log();
  Rig rig(setting(), 100ms);
  ASSERT_TRUE(tuneWhenOn(rig, 432'200'000, "CW", 500)) << daemon.log();
  ASSERT_TRUE(shows(rig, 432'200'000, "CW")) << daemon.log();
  daemon.kill();
  std::optional<std::string> stop;
  ASSERT_TRUE(eventually([&] { return (stop = rig.takeStop()).has_value(); }));
  EXPECT_EQ(*stop, "keine Verbindung (127.0.0.1:" + std::to_string(daemon.port()) + ")");
  EXPECT_EQ(rig.view(), RigView{});

  ASSERT_TRUE(daemon.start()) << daemon.log();
  ASSERT_TRUE(tuneWhenOn(rig, 144'300'000, "USB", 2400)) << daemon.log();
  EXPECT_TRUE(shows(rig, 144'300'000, "USB")) << daemon.log();
  EXPECT_EQ(rig.takeStop(), std::nullopt) << daemon.log();
}

// A peer that takes the connection and never says a word: reported within
// seconds, and the caller is never kept waiting meanwhile.
TEST(RigTest, APeerThatNeverAnswersIsReportedWithinSeconds) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  const std::string path = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  {
    Rig rig({2, path, 0}, 100ms);
    std::optional<std::string> stop;
    ASSERT_TRUE(eventually([&] { return (stop = rig.takeStop()).has_value(); }, 10s));
    EXPECT_EQ(*stop, "keine Antwort (" + path + ")");
    EXPECT_FALSE(rig.view().on);
  }
  close(listener);
}

}  // namespace
}  // namespace units
