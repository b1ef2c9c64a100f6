// The thread owns the device's hamlib handle: only it opens, reads, serves
// and closes it, with the lock let go meanwhile; the caller's side only hands
// over requests and reads what the device keeps, under the lock.
#include "units/hamlib/hamlib_device.h"

#include <hamlib/rig.h>
#include <signal.h>

#include <cstdarg>

#include "units/text/cp437.h"
#include "units/text/messages.h"

namespace units {
namespace {

// How long hamlib waits for an answer before it gives up, and no retries:
// a device that does not answer is reported within about a second.
constexpr const char* kTimeoutMs = "1000";

// How often a device switched off is tried again: one that comes back is
// taken up within a few seconds, and a refused connection costs nothing.
constexpr auto kRetryEvery = std::chrono::seconds(3);

// How long the end waits for the thread: beyond a poll with its timeout, far
// short of a connection attempt that nobody answers (minutes). A thread that
// takes longer ends on its own, after the program if need be.
constexpr auto kEndWait = std::chrono::seconds(2);

// hamlib writes its traces to standard error, which is the logger's screen.
int silent(enum rig_debug_level_e, rig_ptr_t, const char*, va_list) { return 0; }

void quietHamlib() {
  static std::once_flag once;
  std::call_once(once, [] {
    rig_set_debug(RIG_DEBUG_NONE);
    rig_set_debug_callback(silent, nullptr);
  });
}

struct Reason {
  int code;
  const char* text;
};

constexpr Reason kReasons[] = {
    {RIG_ETIMEOUT, N_("keine Antwort")},
    {RIG_EIO, N_("keine Verbindung")},
    {RIG_BUSERROR, N_("keine Verbindung")},
    {RIG_EPROTO, N_("unverständliche Antwort")},
    {RIG_ERJCTED, N_("Befehl abgelehnt")},
    {RIG_EINVAL, N_("Befehl abgelehnt")},
    {RIG_EDOM, N_("Befehl abgelehnt")},
    {RIG_ENIMPL, N_("vom Modell nicht unterstützt")},
    {RIG_ENAVAIL, N_("vom Modell nicht unterstützt")},
    {RIG_ECONF, N_("Einstellung abgelehnt")},
};

// What went wrong, in the operator's words, and where.
std::string reasonOf(int code, const std::string& path) {
  const int positive = code < 0 ? -code : code;
  for (const Reason& reason : kReasons)
    if (reason.code == positive) return utf8ToCp437(msg("%1$s (%2$s)", tr(reason.text), path));
  return utf8ToCp437(msg("Fehler %1$d (%2$s)", positive, path));
}

}  // namespace

HamlibDevice::HamlibDevice(HamlibSetting setting, std::chrono::milliseconds pollEvery, const char* pathConf)
    : setting_(std::move(setting)), pollEvery_(pollEvery), pathConf_(pathConf) {}

std::optional<std::string> HamlibDevice::takeStop() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(stop_, std::nullopt);
}

void HamlibDevice::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!ending_) {
    if (doWhatIsDue(lock)) continue;
    auto ready = [this] { return ending_ || (opened_ ? hasRequest() : askedOpen_); };
    if (opened_)
      work_.wait_until(lock, nextPoll_, ready);
    else if (retry_)
      work_.wait_until(lock, nextTry_, ready);
    else
      work_.wait(lock, ready);
  }
  lock.unlock();
  close();
  lock.lock();
  done_ = true;
  ended_.notify_all();
}

// Opens, serves or polls, whichever is due first, with the lock let go
// meanwhile; false when nothing is due.
bool HamlibDevice::doWhatIsDue(std::unique_lock<std::mutex>& lock) {
  if (!opened_) return openNow(lock);
  const bool request = hasRequest();
  if (!request && Clock::now() < nextPoll_) return false;
  lock.unlock();
  const int code = request ? serve() : poll();
  if (code != RIG_OK) fail(code);
  lock.lock();
  nextPoll_ = Clock::now() + (request ? std::chrono::milliseconds(0) : pollEvery_);
  return true;
}

// An open asked for, or one tried again when its time has come.
bool HamlibDevice::openNow(std::unique_lock<std::mutex>& lock) {
  if (!askedOpen_ && !(retry_ && Clock::now() >= nextTry_)) return false;
  const bool reported = std::exchange(askedOpen_, false);
  lock.unlock();
  const bool opened = tryOpen(reported);
  lock.lock();
  on_ = opened;
  if (opened)
    askedOpen_ = false;  // a request asked for meanwhile is served, not another open
  else
    dropRequests();
  nextPoll_ = Clock::now();
  return true;
}

bool HamlibDevice::tryOpen(bool reported) {
  quietHamlib();
  if (!create(setting_.model))
    return refused(utf8ToCp437(msg("Modell %1$d unbekannt", setting_.model)), reported, false);
  const std::string baud = std::to_string(setting_.baud);
  struct Conf {
    const char* name;
    const char* value;
  };
  const Conf confs[] = {{pathConf_, setting_.path.c_str()},
                        {"timeout", kTimeoutMs},
                        {"retry", "0"},
                        {"serial_speed", setting_.baud > 0 ? baud.c_str() : nullptr}};
  int code = RIG_OK;
  for (const Conf& conf : confs)
    if (conf.value != nullptr && code == RIG_OK) code = configure(conf.name, conf.value);
  const bool configured = code == RIG_OK;
  if (configured) code = open();
  opened_ = code == RIG_OK;
  if (opened_) return true;
  destroy(false);  // an unopened handle is only freed
  return refused(reasonOf(code, setting_.path), reported, configured);
}

// A failed open: the reason kept when it is to be reported.
bool HamlibDevice::refused(std::string reason, bool reported, bool again) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (reported) stop_ = std::move(reason);
  retry_ = again;
  nextTry_ = Clock::now() + kRetryEvery;
  return false;
}

// A failure of an open device: closed, off, the reason kept, tried again.
void HamlibDevice::fail(int code) {
  close();
  std::lock_guard<std::mutex> lock(mutex_);
  stop_ = reasonOf(code, setting_.path);
  on_ = false;
  forget();
  nextTry_ = Clock::now() + kRetryEvery;
}

void HamlibDevice::close() {
  if (!std::exchange(opened_, false)) return;
  destroy(true);
}

HamlibThread::HamlibThread(std::shared_ptr<HamlibDevice> device) : device_(std::move(device)) {
  // Signals stay with the program's own thread; a write to a daemon that
  // went away fails with EPIPE here instead of ending the program.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  thread_ = std::thread([d = device_] { d->run(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// A connection attempt to a host that drops it waits minutes inside hamlib;
// the program does not wait for that.
HamlibThread::~HamlibThread() {
  std::unique_lock<std::mutex> lock(device_->mutex_);
  device_->ending_ = true;
  device_->work_.notify_one();
  const bool finished = device_->ended_.wait_for(lock, kEndWait, [this] { return device_->done_; });
  lock.unlock();
  if (finished)
    thread_.join();
  else
    thread_.detach();
}

}  // namespace units
