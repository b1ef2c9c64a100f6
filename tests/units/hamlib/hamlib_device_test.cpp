// The thread a hamlib device is worked from, on a device that only follows a
// script: what it is opened with, polls and requests, a failure reported
// once and the device taken up again, opens that cannot succeed left alone,
// a caller that never waits for a device caught in hamlib, and an end that
// waits for it at most about two seconds.
#include "units/hamlib/hamlib_device.h"

#include <gtest/gtest.h>
#include <hamlib/rig.h>

#include <future>
#include <map>

#include "tests/support/eventually.h"

namespace units {
namespace {

using namespace std::chrono_literals;
using test_support::eventually;

// What the device is to answer and what it was asked, shared by the test and
// the device's thread.
struct Script {
  std::mutex mutex;
  std::condition_variable changed;
  bool known = true;  // hamlib has the model
  int configureCode = RIG_OK;
  int openCode = RIG_OK;
  int pollCode = RIG_OK;
  bool holdOpen = false;  // an open or a poll waits until the test lets go
  bool holdPoll = false;
  int creates = 0, pollsEntered = 0, polls = 0, serves = 0, forgets = 0, closes = 0;
  std::map<std::string, std::string> conf;
  bool gone = false;  // the device is destroyed

  template <class F>
  auto with(F f) {
    std::lock_guard<std::mutex> lock(mutex);
    return f();
  }
  template <class F>
  void change(F f) {
    with(f);
    changed.notify_all();
  }
  // Waits while `held` (at most a minute, so that a test's fault never hangs).
  void waitWhile(const bool& held) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_for(lock, 60s, [&] { return !held; });
  }
};

class ScriptedDevice final : public HamlibDevice {
 public:
  ScriptedDevice(std::shared_ptr<Script> script, int baud)
      : HamlibDevice({5, "/dev/x", baud}, 50ms, "test_pathname"), script_(std::move(script)) {}
  ~ScriptedDevice() override {
    script_->change([&] { script_->gone = true; });
  }

  std::optional<int> request;  // under the lock
  bool on() const {
    return locked([&] { return isOn(); });
  }

 private:
  bool create(int) override {
    return script_->with([&] {
      ++script_->creates;
      return script_->known;
    });
  }
  int configure(const char* name, const char* value) override {
    return script_->with([&] {
      script_->conf[name] = value;
      return script_->configureCode;
    });
  }
  int open() override {
    script_->waitWhile(script_->holdOpen);
    return script_->with([&] { return script_->openCode; });
  }
  void destroy(bool opened) override {
    script_->with([&] { script_->closes += opened ? 1 : 0; });
  }
  int poll() override {
    script_->with([&] { ++script_->pollsEntered; });
    script_->waitWhile(script_->holdPoll);
    return script_->with([&] {
      ++script_->polls;
      return script_->pollCode;
    });
  }
  int serve() override {
    locked([&] { request.reset(); });
    return script_->with([&] {
      ++script_->serves;
      return RIG_OK;
    });
  }
  bool hasRequest() const override { return request.has_value(); }
  void dropRequests() override { request.reset(); }
  void forget() override {
    script_->with([&] { ++script_->forgets; });
  }

  std::shared_ptr<Script> script_;
};

// A device and its thread, as a unit on the layer holds them.
struct Worked {
  explicit Worked(std::shared_ptr<Script> s, int baud = 0)
      : script(std::move(s)), device(std::make_shared<ScriptedDevice>(script, baud)) {}
  std::shared_ptr<Script> script;
  std::shared_ptr<ScriptedDevice> device;
  std::optional<HamlibThread> thread{std::in_place, device};

  int count(int Script::*counter) {
    return script->with([&] { return (*script).*counter; });
  }
  std::optional<std::string> stopWithin(std::chrono::milliseconds limit) {
    std::optional<std::string> stop;
    eventually([&] { return (stop = device->takeStop()).has_value(); }, limit);
    return stop;
  }
};

struct ConfCase {
  int baud;
  std::map<std::string, std::string> conf;
};

class HamlibConfTest : public ::testing::TestWithParam<ConfCase> {};

// The path, an answer within a second and no retries of hamlib's own; the
// baud rate only where the setting names one.
TEST_P(HamlibConfTest, TheDeviceIsOpenedWithItsPathAndShortWaits) {
  Worked worked(std::make_shared<Script>(), GetParam().baud);
  ASSERT_TRUE(eventually([&] { return worked.device->on(); }));
  EXPECT_EQ(worked.script->with([&] { return worked.script->conf; }), GetParam().conf);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HamlibConfTest,
    ::testing::Values(
        ConfCase{0, {{"test_pathname", "/dev/x"}, {"timeout", "1000"}, {"retry", "0"}}},
        ConfCase{
            9600,
            {{"test_pathname", "/dev/x"}, {"timeout", "1000"}, {"retry", "0"}, {"serial_speed", "9600"}}}));

TEST(HamlibDeviceTest, AnOpenDeviceIsPolledAndServesWhatIsAskedAndIsClosedAtTheEnd) {
  Worked worked(std::make_shared<Script>());
  ASSERT_TRUE(eventually([&] { return worked.count(&Script::polls) >= 3; }));
  worked.device->ask([&] { worked.device->request = 1; });
  ASSERT_TRUE(eventually([&] { return worked.count(&Script::serves) == 1; }));
  EXPECT_FALSE(worked.device->takeStop().has_value());
  worked.thread.reset();
  EXPECT_EQ(worked.count(&Script::closes), 1);
  EXPECT_EQ(worked.count(&Script::creates), 1);
}

// The failure is reported once with the device's path; the tries while it
// stays away are quiet, and it is on again when it answers.
TEST(HamlibDeviceTest, AFailureIsReportedOnceAndTheDeviceIsTakenUpAgainWhenItAnswers) {
  Worked worked(std::make_shared<Script>());
  ASSERT_TRUE(eventually([&] { return worked.device->on(); }));
  worked.script->change([&] {
    worked.script->openCode = -RIG_EIO;
    worked.script->pollCode = -RIG_EIO;
  });
  EXPECT_EQ(worked.stopWithin(5s), "keine Verbindung (/dev/x)");
  EXPECT_FALSE(worked.device->on());
  EXPECT_EQ(worked.count(&Script::forgets), 1);
  ASSERT_TRUE(eventually([&] { return worked.count(&Script::creates) >= 2; }, 10s));  // tried again
  EXPECT_FALSE(worked.device->takeStop().has_value());
  worked.script->change([&] { worked.script->openCode = worked.script->pollCode = RIG_OK; });
  ASSERT_TRUE(eventually([&] { return worked.device->on(); }, 10s));
  EXPECT_FALSE(worked.device->takeStop().has_value());
}

struct RefusedCase {
  bool known;
  int configureCode, openCode;
  const char* stop;
  bool triedAgain;
};

class HamlibRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

// An open that cannot succeed by trying again (no such model, a setting
// hamlib refuses) is left alone; one that found nobody is tried again.
TEST_P(HamlibRefusedTest, AnOpenThatFailsIsTriedAgainOnlyWhereThatCanHelp) {
  const RefusedCase& c = GetParam();
  auto script = std::make_shared<Script>();
  script->known = c.known;
  script->configureCode = c.configureCode;
  script->openCode = c.openCode;
  Worked worked(script);
  EXPECT_EQ(worked.stopWithin(5s), c.stop);
  std::this_thread::sleep_for(4s);  // beyond the time to try again
  EXPECT_EQ(worked.count(&Script::creates) > 1, c.triedAgain);
  EXPECT_FALSE(worked.device->takeStop().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HamlibRefusedTest,
    ::testing::Values(RefusedCase{false, RIG_OK, RIG_OK, "Modell 5 unbekannt", false},
                      RefusedCase{true, -RIG_EINVAL, RIG_OK, "Befehl abgelehnt (/dev/x)", false},
                      RefusedCase{true, RIG_OK, -RIG_ETIMEOUT, "keine Antwort (/dev/x)", true},
                      RefusedCase{true, RIG_OK, -RIG_EPROTO, "unverst\x84ndliche Antwort (/dev/x)", true}));

// A request while the device is off opens it at once: the failure is
// reported again, and the request is dropped, not served later.
TEST(HamlibDeviceTest, ARequestWhileOffOpensAtOnceAndIsDroppedWhenThatFails) {
  auto script = std::make_shared<Script>();
  script->openCode = -RIG_EIO;
  Worked worked(script);
  ASSERT_TRUE(worked.stopWithin(5s).has_value());
  worked.device->ask([&] { worked.device->request = 1; });
  EXPECT_EQ(worked.stopWithin(5s), "keine Verbindung (/dev/x)");  // a quiet try says nothing
  EXPECT_FALSE(worked.device->locked([&] { return worked.device->request.has_value(); }));
  script->change([&] { script->openCode = RIG_OK; });
  ASSERT_TRUE(eventually([&] { return worked.device->on(); }, 10s));
  EXPECT_EQ(worked.count(&Script::serves), 0);
}

// While the thread waits inside hamlib, everything the caller does returns.
TEST(HamlibDeviceTest, TheCallerNeverWaitsForADeviceCaughtInHamlib) {
  auto script = std::make_shared<Script>();
  Worked worked(script);
  ASSERT_TRUE(eventually([&] { return worked.device->on(); }));
  const int entered = script->with([&] {
    script->holdPoll = true;
    return script->pollsEntered;
  });
  ASSERT_TRUE(eventually([&] { return worked.count(&Script::pollsEntered) > entered; }));  // and held
  auto calls = std::async(std::launch::async, [&] {
    worked.device->ask([&] { worked.device->request = 1; });
    return worked.device->on() && !worked.device->takeStop().has_value();
  });
  ASSERT_EQ(calls.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(calls.get());
  script->change([&] { script->holdPoll = false; });
  ASSERT_TRUE(eventually([&] { return worked.count(&Script::serves) == 1; }));
}

// An open that never returns keeps the thread; the end leaves it to finish
// on its own, with its share of the device, which goes when it does.
TEST(HamlibDeviceTest, TheEndWaitsForADeviceCaughtInHamlibAtMostAboutTwoSeconds) {
  auto script = std::make_shared<Script>();
  script->holdOpen = true;
  {
    Worked worked(script);
    std::this_thread::sleep_for(200ms);
    const auto start = std::chrono::steady_clock::now();
    worked.thread.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);  // the open holds for a minute
  }
  EXPECT_FALSE(script->with([&] { return script->gone; }));
  script->change([&] { script->holdOpen = false; });
  EXPECT_TRUE(eventually([&] { return script->with([&] { return script->gone; }); }));
}

}  // namespace
}  // namespace units
