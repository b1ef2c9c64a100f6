// The rotator's thread owns the hamlib handle: it opens it, reads the heading
// every poll interval, turns on request, and on the first failure closes it
// and keeps the reason. The caller's side only hands over requests and reads
// the view under the lock; nothing of hamlib runs on the caller's thread.
#include "units/rotator/rotator.h"

#include <hamlib/rotator.h>
#include <signal.h>

#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <mutex>
#include <thread>
#include <utility>

#include "units/text/cp437.h"

namespace units {
namespace {

// How long hamlib waits for an answer before it gives up, and no retries:
// a rotator that does not answer is reported within about a second.
constexpr const char* kTimeoutMs = "1000";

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

// hamlib writes its traces to standard error, which is the logger's screen.
int silent(enum rig_debug_level_e, rig_ptr_t, const char*, va_list) { return 0; }

void quietHamlib() {
  static std::once_flag once;
  std::call_once(once, [] {
    rig_set_debug(RIG_DEBUG_NONE);
    rig_set_debug_callback(silent, nullptr);
  });
}

// What went wrong, in the operator's words.
std::string reasonOf(int code) {
  switch (code < 0 ? -code : code) {
    case RIG_ETIMEOUT:
      return "keine Antwort";
    case RIG_EIO:
    case RIG_BUSERROR:
      return "keine Verbindung";
    case RIG_EPROTO:
      return utf8ToCp437("unverständliche Antwort");
    case RIG_ERJCTED:
    case RIG_EINVAL:
    case RIG_EDOM:
      return "Befehl abgelehnt";
    case RIG_ENIMPL:
    case RIG_ENAVAIL:
      return utf8ToCp437("vom Modell nicht unterstützt");
    case RIG_ECONF:
      return "Einstellung abgelehnt";
    default:
      return "Fehler " + std::to_string(code < 0 ? -code : code);
  }
}

}  // namespace

std::optional<RotatorSetting> parseRotatorSetting(std::string_view text, std::string& error) {
  RotatorSetting setting;
  if (text.substr(0, 8) == "rotctld:") {
    std::string_view rest = text.substr(8);
    const std::size_t colon = rest.rfind(':');
    if (colon != std::string_view::npos && colon > 0 && numberOf(rest.substr(colon + 1), 65535)) {
      setting.model = ROT_MODEL_NETROTCTL;
      setting.path = std::string(rest);
      return setting;
    }
  } else if (text.substr(0, 7) == "hamlib:") {
    std::string_view rest = text.substr(7);
    const std::size_t colon = rest.find(':');
    std::optional<int> model = numberOf(rest.substr(0, colon), 1'000'000);
    if (model && colon != std::string_view::npos) {
      std::string_view device = rest.substr(colon + 1);
      const std::size_t last = device.rfind(':');
      if (last != std::string_view::npos && allDigits(device.substr(last + 1))) {
        std::optional<int> baud = numberOf(device.substr(last + 1), 10'000'000);
        if (!baud) device = {};
        setting.baud = baud.value_or(0);
        device = device.substr(0, last);
      }
      if (!device.empty()) {
        setting.model = *model;
        setting.path = std::string(device);
        return setting;
      }
    }
  }
  error =
      utf8ToCp437("TARVIK_ROTATOR nicht verstanden (rotctld:HOST:PORT oder hamlib:MODELL:GERÄT[:BAUD]): ") +
      std::string(text.substr(0, 60));
  return std::nullopt;
}

int headingDegrees(double azimuth) {
  if (!std::isfinite(azimuth)) return 0;
  long whole = std::lround(std::fmod(azimuth, 360.0));
  return static_cast<int>(((whole % 360) + 360) % 360);
}

struct Rotator::Thread {
  RotatorSetting setting;
  std::chrono::milliseconds pollEvery;

  mutable std::mutex mutex;
  std::condition_variable work;
  bool ending = false;
  bool wantOpen = true;
  std::optional<int> pendingTurn;
  RotatorView view;
  std::optional<std::string> stop;

  ROT* rot = nullptr;  // only the thread touches it
  std::thread thread;

  void run() {
    std::unique_lock<std::mutex> lock(mutex);
    auto nextPoll = std::chrono::steady_clock::now();
    while (!ending) {
      if (rot == nullptr && wantOpen) {
        wantOpen = false;
        lock.unlock();
        const bool opened = open();
        lock.lock();
        view.on = opened;
        if (opened) wantOpen = false;
        nextPoll = std::chrono::steady_clock::now();
        if (!opened) pendingTurn.reset();
        continue;
      }
      if (rot != nullptr && pendingTurn) {
        const int degrees = *pendingTurn;
        pendingTurn.reset();
        view.target = degrees;
        lock.unlock();
        const bool turned = turn(degrees);
        lock.lock();
        if (!turned) view.on = false;
        nextPoll = std::chrono::steady_clock::now();
        continue;
      }
      if (rot != nullptr && std::chrono::steady_clock::now() >= nextPoll) {
        lock.unlock();
        std::optional<int> heading = poll();
        lock.lock();
        if (heading)
          view.heading = heading;
        else
          view.on = false;
        nextPoll = std::chrono::steady_clock::now() + pollEvery;
        continue;
      }
      auto ready = [this] {
        return ending || (pendingTurn && rot != nullptr) || (wantOpen && rot == nullptr);
      };
      if (rot != nullptr)
        work.wait_until(lock, nextPoll, ready);
      else
        work.wait(lock, ready);
    }
    lock.unlock();
    close();
  }

  // Each failure closes the handle and keeps why, for takeStop.
  void fail(const std::string& reason) {
    close();
    std::lock_guard<std::mutex> lock(mutex);
    stop = reason + " (" + setting.path + ")";
  }

  void close() {
    if (rot == nullptr) return;
    rot_close(rot);
    rot_cleanup(rot);
    rot = nullptr;
  }

  bool open() {
    quietHamlib();
    rot = rot_init(setting.model);
    if (rot == nullptr) {
      std::lock_guard<std::mutex> lock(mutex);
      stop = "Modell " + std::to_string(setting.model) + " unbekannt";
      return false;
    }
    const std::string baud = std::to_string(setting.baud);
    struct Conf {
      const char* name;
      const char* value;
    };
    const Conf confs[] = {{"rot_pathname", setting.path.c_str()},
                          {"timeout", kTimeoutMs},
                          {"retry", "0"},
                          {"serial_speed", setting.baud > 0 ? baud.c_str() : nullptr}};
    for (const Conf& conf : confs) {
      if (conf.value == nullptr) continue;
      const int code = rot_set_conf(rot, rot_token_lookup(rot, conf.name), conf.value);
      if (code != RIG_OK) {
        fail(reasonOf(code));
        return false;
      }
    }
    const int code = rot_open(rot);
    if (code != RIG_OK) {
      rot_cleanup(rot);  // an unopened handle is only cleaned up
      rot = nullptr;
      std::lock_guard<std::mutex> lock(mutex);
      stop = reasonOf(code) + " (" + setting.path + ")";
      return false;
    }
    return true;
  }

  // The heading asked for, within the rotator's range: a rotator of
  // -180..180 takes 195 as -165, one with an overlap takes it as it is.
  bool turn(int degrees) {
    double azimuth = degrees;
    if (azimuth > rot->state.max_az) azimuth -= 360.0;
    if (azimuth < rot->state.min_az) azimuth += 360.0;
    const int code = rot_set_position(rot, static_cast<azimuth_t>(azimuth), 0);
    if (code != RIG_OK) {
      fail(reasonOf(code));
      return false;
    }
    return true;
  }

  std::optional<int> poll() {
    azimuth_t azimuth = 0;
    elevation_t elevation = 0;
    const int code = rot_get_position(rot, &azimuth, &elevation);
    if (code != RIG_OK) {
      fail(reasonOf(code));
      return std::nullopt;
    }
    return headingDegrees(azimuth);
  }
};

Rotator::Rotator(RotatorSetting setting, std::chrono::milliseconds pollEvery)
    : thread_(std::make_unique<Thread>()) {
  thread_->setting = std::move(setting);
  thread_->pollEvery = pollEvery;
  // Signals stay with the program's own thread; a write to a rotctld that
  // went away fails with EPIPE here instead of ending the program.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  thread_->thread = std::thread([t = thread_.get()] { t->run(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

Rotator::~Rotator() {
  {
    std::lock_guard<std::mutex> lock(thread_->mutex);
    thread_->ending = true;
  }
  thread_->work.notify_one();
  thread_->thread.join();
}

void Rotator::turnTo(int degrees) {
  {
    std::lock_guard<std::mutex> lock(thread_->mutex);
    thread_->pendingTurn = ((degrees % 360) + 360) % 360;
    if (!thread_->view.on) thread_->wantOpen = true;
  }
  thread_->work.notify_one();
}

void Rotator::reconnect() {
  {
    std::lock_guard<std::mutex> lock(thread_->mutex);
    if (!thread_->view.on) thread_->wantOpen = true;
  }
  thread_->work.notify_one();
}

RotatorView Rotator::view() const {
  std::lock_guard<std::mutex> lock(thread_->mutex);
  return thread_->view;
}

std::optional<std::string> Rotator::takeStop() {
  std::lock_guard<std::mutex> lock(thread_->mutex);
  return std::exchange(thread_->stop, std::nullopt);
}

}  // namespace units
