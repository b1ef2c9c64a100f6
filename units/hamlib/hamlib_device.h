// A hamlib device worked from a thread of its own, so that nobody waits for
// it. The thread opens the device, reads it every poll interval and carries
// out what the caller asks for; on the first failure it closes the device,
// keeps the reason for the caller and tries again every few seconds, quietly.
// A device (the rotator, the rig) derives from HamlibDevice: it owns its
// hamlib handle and what it reads, and says how to open, read and serve it.
// hamlib's own output never reaches the screen. Texts are CP437.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "units/hamlib/hamlib_setting.h"

namespace units {

class HamlibDevice {
 public:
  // `pathConf` is hamlib's name for the device's path ("rot_pathname").
  HamlibDevice(HamlibSetting setting, std::chrono::milliseconds pollEvery, const char* pathConf);
  virtual ~HamlibDevice() = default;
  HamlibDevice(const HamlibDevice&) = delete;
  HamlibDevice& operator=(const HamlibDevice&) = delete;

  // Runs `f` under the lock that guards the thread's state and what the
  // device keeps for the caller; never waits for hamlib.
  template <class F>
  auto locked(F&& f) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::forward<F>(f)();
  }
  // Hands the thread a request (`take`, run under the lock, stores it where
  // hasRequest finds it) and returns at once; a device switched off is
  // opened again first, and why that fails is kept.
  template <class F>
  void ask(F&& take) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::forward<F>(take)();
      if (!on_) askedOpen_ = true;
    }
    work_.notify_one();
  }
  void reconnect() {
    ask([] {});
  }
  // Why the thread switched the device off since the last call, if it did.
  std::optional<std::string> takeStop();

 protected:
  // Under the lock: whether the device is open and answering.
  bool isOn() const { return on_; }

  // The handle's life, on the thread only, without the lock. `create` makes
  // hamlib's handle of `model` (false when hamlib has no such model),
  // `configure` sets one value of it by name, `open` opens it, `destroy`
  // closes it if `opened` and frees it; hamlib's codes.
  virtual bool create(int model) = 0;
  virtual int configure(const char* name, const char* value) = 0;
  virtual int open() = 0;
  virtual void destroy(bool opened) = 0;
  // Reads the device, storing what it read under the lock: RIG_OK, or the
  // code of a failure, which switches it off.
  virtual int poll() = 0;
  // Carries out the request that `ask` stored: as poll (0 is RIG_OK).
  virtual int serve() { return 0; }

  // Under the lock: a request waits; an open failed, so the requests are
  // dropped; the device failed, so what it was doing no longer holds.
  virtual bool hasRequest() const { return false; }
  virtual void dropRequests() {}
  virtual void forget() {}

 private:
  friend class HamlibThread;
  using Clock = std::chrono::steady_clock;

  void run();
  bool doWhatIsDue(std::unique_lock<std::mutex>& lock);
  bool openNow(std::unique_lock<std::mutex>& lock);
  bool tryOpen(bool reported);
  bool refused(std::string reason, bool reported, bool again);
  void fail(int code);
  void close();

  const HamlibSetting setting_;
  const std::chrono::milliseconds pollEvery_;
  const char* const pathConf_;

  mutable std::mutex mutex_;
  std::condition_variable work_;   // a request or the end for the thread
  std::condition_variable ended_;  // the thread has closed the device
  bool ending_ = false;
  bool done_ = false;
  bool on_ = false;
  bool askedOpen_ = true;  // the start or a request asks: a failure is reported
  bool retry_ = true;      // false when trying again cannot help (no such model)
  Clock::time_point nextTry_;
  Clock::time_point nextPoll_;
  std::optional<std::string> stop_;
  bool opened_ = false;  // the thread's own: hamlib's handle is open
};

// The thread of a device: started with it, ended with this. The end waits
// at most a couple of seconds; a thread still caught in a connection that
// never answers keeps its share of the device and ends on its own.
class HamlibThread {
 public:
  explicit HamlibThread(std::shared_ptr<HamlibDevice> device);
  ~HamlibThread();
  HamlibThread(const HamlibThread&) = delete;
  HamlibThread& operator=(const HamlibThread&) = delete;

 private:
  std::shared_ptr<HamlibDevice> device_;
  std::thread thread_;
};

}  // namespace units
