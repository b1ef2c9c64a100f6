// The rotator's thread owns the hamlib handle: it opens it, reads the heading
// every poll interval, turns on request, and on the first failure closes it,
// keeps the reason and tries again every few seconds. The caller's side only
// hands over requests and reads the view under the lock; nothing of hamlib
// runs on the caller's thread.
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

// How often a rotator switched off is tried again: one that comes back is
// taken up within a few seconds, and a refused connection costs nothing.
constexpr auto kRetryEvery = std::chrono::seconds(3);

// How long the end waits for the thread: beyond a poll with its timeout, far
// short of a connection attempt that nobody answers (minutes). A thread that
// takes longer ends on its own, after the program if need be.
constexpr auto kEndWait = std::chrono::seconds(2);

using Clock = std::chrono::steady_clock;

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

// A rotator turns a request beyond its end stops down as one of these; it
// still answers, so it stays on.
bool beyondEndStops(int code) { return code == -RIG_EINVAL || code == -RIG_EDOM; }

std::string beyondText(int degrees, double minAz, double maxAz) {
  return "Rotor erreicht " + std::to_string(degrees) + "\xF8 nicht (" + std::to_string(std::lround(minAz)) +
         "-" + std::to_string(std::lround(maxAz)) + "\xF8)";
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

struct Rotator::Thread {
  RotatorSetting setting;
  std::chrono::milliseconds pollEvery;

  mutable std::mutex mutex;
  std::condition_variable work;   // a request or the end for the thread
  std::condition_variable ended;  // the thread has closed the rotator
  bool ending = false;
  bool done = false;
  bool askedOpen = true;  // the start or a turn asks: a failure is reported
  bool retry = true;      // false when trying again cannot help (no such model)
  Clock::time_point nextTry;
  Clock::time_point nextPoll;
  std::optional<int> pendingTurn;
  RotatorView view;
  std::optional<std::string> stop;
  std::optional<std::string> notice;

  ROT* rot = nullptr;  // only the thread touches it
  std::thread thread;

  void run() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!ending) {
      if (doWhatIsDue(lock)) continue;
      auto ready = [this] { return ending || (rot == nullptr ? askedOpen : pendingTurn.has_value()); };
      if (rot != nullptr)
        work.wait_until(lock, nextPoll, ready);
      else if (retry)
        work.wait_until(lock, nextTry, ready);
      else
        work.wait(lock, ready);
    }
    lock.unlock();
    close();
    lock.lock();
    done = true;
    ended.notify_all();
  }

  // Opens, turns or polls, whichever is due first, with the lock let go
  // meanwhile; false when nothing is due.
  bool doWhatIsDue(std::unique_lock<std::mutex>& lock) {
    const Clock::time_point now = Clock::now();
    if (rot == nullptr) {
      if (!askedOpen && !(retry && now >= nextTry)) return false;
      const bool reported = std::exchange(askedOpen, false);
      lock.unlock();
      const bool opened = open(reported);
      lock.lock();
      view.on = opened;
      if (opened)
        askedOpen = false;  // a turn asked for meanwhile is done, not another open
      else
        pendingTurn.reset();
      nextPoll = Clock::now();
      return true;
    }
    if (pendingTurn) {
      const int degrees = *std::exchange(pendingTurn, std::nullopt);
      lock.unlock();
      turn(degrees);
      lock.lock();
      nextPoll = Clock::now();
      return true;
    }
    if (now < nextPoll) return false;
    lock.unlock();
    std::optional<int> heading = poll();
    lock.lock();
    if (heading) view.heading = heading;
    nextPoll = Clock::now() + pollEvery;
    return true;
  }

  // A failure of an open rotator: closed, off, the reason kept, tried again.
  // The turn asked for is forgotten: nobody may be carrying it out.
  void fail(const std::string& reason) {
    close();
    std::lock_guard<std::mutex> lock(mutex);
    stop = reason + " (" + setting.path + ")";
    view.on = false;
    view.target.reset();
    nextTry = Clock::now() + kRetryEvery;
  }

  // A failed open: the reason kept when it is to be reported.
  bool refused(std::string reason, bool reported, bool again) {
    std::lock_guard<std::mutex> lock(mutex);
    if (reported) stop = std::move(reason);
    retry = again;
    nextTry = Clock::now() + kRetryEvery;
    return false;
  }

  void close() {
    if (rot == nullptr) return;
    rot_close(rot);
    rot_cleanup(rot);
    rot = nullptr;
  }

  bool open(bool reported) {
    quietHamlib();
    rot = rot_init(setting.model);
    if (rot == nullptr)
      return refused("Modell " + std::to_string(setting.model) + " unbekannt", reported, false);
    const std::string baud = std::to_string(setting.baud);
    struct Conf {
      const char* name;
      const char* value;
    };
    const Conf confs[] = {{"rot_pathname", setting.path.c_str()},
                          {"timeout", kTimeoutMs},
                          {"retry", "0"},
                          {"serial_speed", setting.baud > 0 ? baud.c_str() : nullptr}};
    int code = RIG_OK;
    for (const Conf& conf : confs)
      if (conf.value != nullptr && code == RIG_OK)
        code = rot_set_conf(rot, rot_token_lookup(rot, conf.name), conf.value);
    const bool configured = code == RIG_OK;
    if (configured) code = rot_open(rot);
    if (code == RIG_OK) return true;
    rot_cleanup(rot);  // an unopened handle is only cleaned up
    rot = nullptr;
    return refused(reasonOf(code) + " (" + setting.path + ")", reported, configured);
  }

  // Asks for the heading within the rotator's end stops (a rotator of
  // -180..180 takes 195 as -165, one with an overlap takes it as it is). One
  // it cannot reach is a notice naming its range, and the rotator stays on.
  void turn(int degrees) {
    const double minAz = rot->state.min_az, maxAz = rot->state.max_az;
    const std::optional<double> azimuth = azimuthWithin(degrees, minAz, maxAz);
    const int code = azimuth ? rot_set_position(rot, static_cast<azimuth_t>(*azimuth), 0) : -RIG_EDOM;
    if (code != RIG_OK && !beyondEndStops(code)) {
      fail(reasonOf(code));
      return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (code == RIG_OK)
      view.target = degrees;
    else
      notice = beyondText(degrees, minAz, maxAz);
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
    : thread_(std::make_shared<Thread>()) {
  thread_->setting = std::move(setting);
  thread_->pollEvery = pollEvery;
  // Signals stay with the program's own thread; a write to a rotctld that
  // went away fails with EPIPE here instead of ending the program.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  thread_->thread = std::thread([t = thread_] { t->run(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// A connection attempt to a host that drops it waits minutes inside hamlib;
// the program does not wait for that: the thread keeps its share of the
// state and ends when the attempt does.
Rotator::~Rotator() {
  std::unique_lock<std::mutex> lock(thread_->mutex);
  thread_->ending = true;
  thread_->work.notify_one();
  const bool finished = thread_->ended.wait_for(lock, kEndWait, [this] { return thread_->done; });
  lock.unlock();
  if (finished)
    thread_->thread.join();
  else
    thread_->thread.detach();
}

void Rotator::turnTo(int degrees) {
  {
    std::lock_guard<std::mutex> lock(thread_->mutex);
    thread_->pendingTurn = ((degrees % 360) + 360) % 360;
    if (!thread_->view.on) thread_->askedOpen = true;
  }
  thread_->work.notify_one();
}

void Rotator::reconnect() {
  {
    std::lock_guard<std::mutex> lock(thread_->mutex);
    if (!thread_->view.on) thread_->askedOpen = true;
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

std::optional<std::string> Rotator::takeNotice() {
  std::lock_guard<std::mutex> lock(thread_->mutex);
  return std::exchange(thread_->notice, std::nullopt);
}

}  // namespace units
