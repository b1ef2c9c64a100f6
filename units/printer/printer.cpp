// The printer unit's state and its choice of backend. The backend is chosen
// once by startPrinterUnit and dropped by the guard; every call in between
// goes to it. Without a backend the port is missing ("kein Port"). When
// nothing is set, the choice waits for the first status query or opening, so
// that a program that never prints never asks CUPS for a default queue.
//
// Opening, writing and closing go through a queue to the printer thread,
// started at the first of them: the caller never waits for the printer. The
// thread owns the printer's open state; a failure closes the printer and is
// kept for the caller to take. The status query runs on the caller's thread;
// one lock keeps the two from calling the backend at the same time.
//
// A printer may take nothing at all (a FIFO nobody reads, a device that
// blocks): nothing of the caller's ever waits for it without end. The end
// waits for the thread kEndWait and then leaves it where it hangs, with what
// it holds, saying what was not printed; a status query waits kEndWait for
// the lock and then answers as a busy printer; a waiting caller is asked
// every so often whether to go on (the evaluator's signals).
#include "units/printer/printer.h"

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "units/printer/printer_backend.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"
#include "units/text/settings.h"

namespace units {
namespace {

// The backend and the lock held for every call of it.
struct Printer {
  std::unique_ptr<PrinterBackend> backend;
  std::timed_mutex lock;
};
std::unique_ptr<Printer> gPrinter = std::make_unique<Printer>();
bool gLookupPending = false;  // nothing set and no backend found yet
std::string gLookupReason;    // why the last lookup found none (CP437)
std::string gReport;          // the exit step's failures, for takePrinterReport
PrinterMode gMode = PrinterMode::queued;
PrinterWaitHook gWaitHook;
std::string gStatusReason;  // of the last status query
std::mutex gTitleLock;      // the title is read on the printer thread
std::string gJobTitle;

// How long the end waits for a printer that takes nothing, and a status
// query for a printer thread that is busy: about the time a CUPS request
// takes to give up.
constexpr auto kEndWait = std::chrono::milliseconds(2500);
// How often a waiting caller's hook is asked.
constexpr auto kHookEvery = std::chrono::milliseconds(50);

// The status byte of a printer that is busy taking data.
constexpr std::uint8_t kBusyStatus = 0x10;

// How long text waits for its sheet; set by tests while the thread may run.
std::atomic<std::int64_t> gIdleSendMs{60'000};

constexpr const char* kNoPort = "kein Port";

// Line printer devices in the order they are tried when nothing is set.
constexpr const char* kDeviceCandidates[] = {
    "/dev/usb/lp0", "/dev/usb/lp1", "/dev/usb/lp2", "/dev/usb/lp3", "/dev/lp0", "/dev/lp1", "/dev/lp2",
};

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool isCharDevice(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISCHR(st.st_mode);
}

// TARVIK_PRINTER_STATUS as a byte, "0x30" or "48"; like every number the
// programs read, one that does not convert gives 0.
std::uint8_t statusOverride() {
  const char* text = setting("TARVIK_PRINTER_STATUS");
  if (text == nullptr || *text == '\0') return kReadyStatus;
  std::string_view s(text);
  int base = 10;
  if (startsWith(s, "0x") || startsWith(s, "0X")) {
    s.remove_prefix(2);
    base = 16;
  }
  unsigned value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  if (ec != std::errc() || end != s.data() + s.size() || value > 0xFF) return 0;
  return static_cast<std::uint8_t>(value);
}

// Unset: the CUPS default queue, else the first line printer device, else
// none; `reason` says why CUPS gave none, where its server failed.
std::unique_ptr<PrinterBackend> autoBackend(std::string& reason) {
  reason.clear();
  if (std::optional<std::string> queue = cupsDefaultQueue(&reason)) return makeCupsPrinter(*queue);
  for (const char* path : kDeviceCandidates) {
    if (isCharDevice(path)) return makeDevicePrinter(path);
  }
  return nullptr;
}

std::unique_ptr<PrinterBackend> chooseBackend(std::string_view s) {
  if (startsWith(s, "cups:")) return makeCupsPrinter(std::string(s.substr(5)));
  if (startsWith(s, "file:")) return makeFilePrinter(std::string(s.substr(5)), statusOverride());
  return makeDevicePrinter(std::string(s));
}

// The backend, looked for now if nothing was set and none was found so far
// (a CUPS server that comes later); none when there is no port.
PrinterBackend* currentBackend() {
  if (gLookupPending) {
    std::unique_ptr<PrinterBackend> found = autoBackend(gLookupReason);
    if (found) {
      gLookupReason.clear();
      std::lock_guard<std::timed_mutex> lock(gPrinter->lock);
      gPrinter->backend = std::move(found);
      gLookupPending = false;
    }
  }
  return gPrinter->backend.get();
}

PrinterBackend& backend() {
  if (currentBackend() == nullptr) throw FatalError(utf8ToCp437("Kein Drucker vorhanden (TARVIK_PRINTER)."));
  return *gPrinter->backend;
}

struct Command {
  enum class Kind { open, write, echo, close } kind;
  std::string bytes;
};

std::string statusText(const std::optional<std::uint8_t>& status);

class PrinterThread {
 public:
  explicit PrinterThread(Printer& printer) : printer_(printer) {
    // Signals stay with the program's own thread.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    thread_ = std::thread([this] { run(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  PrinterThread(const PrinterThread&) = delete;
  PrinterThread& operator=(const PrinterThread&) = delete;
  ~PrinterThread() { finish(); }

  // Does what is left, closes the printer and ends the thread; true when it
  // did within kEndWait. Otherwise the thread is left where it hangs, drops
  // what it still had, and what was not printed is kept as a stop.
  bool finish() {
    if (!thread_.joinable()) return true;
    post({Command::Kind::close, {}});
    std::unique_lock<std::mutex> lock(mutex_);
    ending_ = true;
    work_.notify_one();
    if (!done_.wait_for(lock, kEndWait, [this] { return finished_; })) {
      keepUnprinted();
      commands_.clear();
      lock.unlock();
      thread_.detach();
      return false;
    }
    lock.unlock();
    thread_.join();
    return true;
  }

  void post(Command command) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      commands_.push_back(std::move(command));
    }
    work_.notify_one();
  }

  // Asks the hook every kHookEvery while it waits; the hook may throw.
  void await(const PrinterWaitHook& hook) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto start = std::chrono::steady_clock::now();
    auto idle = [this] { return commands_.empty() && !busy_; };
    while (!idle_.wait_for(lock, kHookEvery, idle)) {
      if (!hook) continue;
      const auto waited = std::chrono::steady_clock::now() - start;
      lock.unlock();
      hook(std::chrono::duration_cast<std::chrono::milliseconds>(waited));
      lock.lock();
    }
  }

  std::optional<PrinterStop> takeStop() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(stop_, std::nullopt);
  }

  // A kept failure; a printer merely not on line stays for takeStop.
  std::optional<std::string> takeFailure() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stop_ || stop_->message.empty()) return std::nullopt;
    return std::exchange(stop_, std::nullopt)->message;
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (commands_.empty()) {
        if (ending_) {
          finished_ = true;
          done_.notify_all();
          return;
        }
        if (!waitForWork(lock)) {
          busy_ = true;
          lock.unlock();
          sendPending();
          lock.lock();
          busy_ = false;
        }
        continue;
      }
      current_ = std::move(commands_.front());
      commands_.pop_front();
      busy_ = true;
      lock.unlock();
      execute(current_);
      lock.lock();
      current_ = {Command::Kind::close, {}};
      busy_ = false;
      if (commands_.empty()) idle_.notify_all();
    }
  }

  // Waits for a command; false when text has waited a whole idle time for
  // its sheet instead.
  bool waitForWork(std::unique_lock<std::mutex>& lock) {
    auto ready = [this] { return !commands_.empty() || ending_; };
    if (!open_ || !pending_) {
      work_.wait(lock, ready);
      return true;
    }
    return work_.wait_until(lock, lastWrite_ + std::chrono::milliseconds(gIdleSendMs.load()), ready);
  }

  void sendPending() {
    std::lock_guard<std::timed_mutex> lock(printer_.lock);
    pending_ = false;
    try {
      printer_.backend->sendPending();
    } catch (const FatalError& e) {
      fail(e);
    }
  }

  void execute(const Command& command) {
    std::lock_guard<std::timed_mutex> lock(printer_.lock);
    PrinterBackend* backend = printer_.backend.get();
    if (backend == nullptr) return;
    {
      std::lock_guard<std::mutex> own(mutex_);
      name_ = backend->name();
    }
    try {
      switch (command.kind) {
        case Command::Kind::open:
          if (!open_) backend->open();
          open_ = true;
          break;
        case Command::Kind::write:
          if (open_) backend->write(command.bytes);
          break;
        case Command::Kind::echo:
          if (open_) echo(command.bytes);
          break;
        case Command::Kind::close:
          if (open_) {
            open_ = false;
            backend->close();
          }
          break;
      }
      lastWrite_ = std::chrono::steady_clock::now();
    } catch (const FatalError& e) {
      fail(e);
    }
    pending_ = open_ && backend->hasPending();
  }

  void echo(const std::string& line) {
    PrinterBackend* backend = printer_.backend.get();
    if (statusText(backend->statusByte()) == "on line") {
      backend->write(line);
      return;
    }
    std::optional<PrinterFailure> problem = backend->statusProblem();
    open_ = false;
    backend->close();
    std::lock_guard<std::mutex> lock(mutex_);
    if (problem)
      keep({problem->what(), problem->reason()});
    else
      keep({});
  }

  // A failure closes the printer; what the backend still holds is dropped.
  void fail(const FatalError& e) {
    PrinterBackend* backend = printer_.backend.get();
    if (open_) {
      open_ = false;
      try {
        backend->close();
      } catch (const FatalError&) {
        // The first failure is the one to report.
      }
    }
    const auto* failure = dynamic_cast<const PrinterFailure*>(&e);
    std::lock_guard<std::mutex> lock(mutex_);
    keep({e.what(), failure != nullptr ? failure->reason() : std::string(e.what())});
  }

  // A failure is not overwritten by a later stop before it is taken.
  void keep(PrinterStop stop) {
    if (!stop_ || stop_->message.empty()) stop_ = std::move(stop);
  }

  // The lines of the command under way and of those still waiting, said as
  // the failure of a printer that took nothing; under mutex_.
  void keepUnprinted() {
    long lines = 0;
    bool text = false;
    auto count = [&](const Command& c) {
      if (c.kind != Command::Kind::write && c.kind != Command::Kind::echo) return;
      lines += static_cast<long>(std::count(c.bytes.begin(), c.bytes.end(), '\n'));
      text = text || !c.bytes.empty();
    };
    count(current_);
    for (const Command& c : commands_) count(c);
    std::string what = lines == 1  ? utf8ToCp437("1 Zeile ist nicht gedruckt")
                       : lines > 1 ? std::to_string(lines) + " Zeilen sind nicht gedruckt"
                       : text      ? utf8ToCp437("der Rest ist nicht gedruckt")
                       : current_.kind == Command::Kind::open ? utf8ToCp437("er ließ sich nicht öffnen")
                                                              : utf8ToCp437("er ließ sich nicht schließen");
    const std::string reason = utf8ToCp437("nimmt nichts an, ") + what;
    stop_ = PrinterStop{utf8ToCp437("Der Drucker »") + name_ + utf8ToCp437("« ") + reason + ".", reason};
  }

  Printer& printer_;
  std::mutex mutex_;
  std::condition_variable work_, idle_, done_;
  std::deque<Command> commands_;
  Command current_{Command::Kind::close, {}};  // the command under way
  std::string name_;                           // the printer's, for a report
  bool busy_ = false;
  bool ending_ = false;
  bool finished_ = false;
  std::optional<PrinterStop> stop_;
  // The thread's own: whether the printer is open, and when it was last used.
  bool open_ = false;
  bool pending_ = false;  // the backend holds text for a sheet
  std::chrono::steady_clock::time_point lastWrite_;
  std::thread thread_;
};

std::unique_ptr<PrinterThread> gThread;

PrinterThread& printerThread() {
  if (!gThread) gThread = std::make_unique<PrinterThread>(*gPrinter);
  return *gThread;
}

// Threads left hanging on a printer that took nothing, with their
// backends: never destroyed, so that no exit waits for them.
struct Abandoned {
  std::unique_ptr<PrinterThread> thread;
  std::unique_ptr<Printer> printer;
};
std::vector<Abandoned>& abandoned() {
  static auto* const threads = new std::vector<Abandoned>;
  return *threads;
}

// The exit step cannot throw: it keeps its failure for takePrinterReport.
void finishQuietly() noexcept {
  gLookupPending = false;
  gWaitHook = {};
  if (gThread) {
    const bool ended = gThread->finish();
    std::optional<PrinterStop> stop = gThread->takeStop();
    if (stop && !stop->message.empty()) gReport += stop->message + "\n";
    if (!ended) {
      // The thread still holds the backend and its lock.
      abandoned().push_back({std::move(gThread), std::move(gPrinter)});
      gPrinter = std::make_unique<Printer>();
    }
    gThread.reset();
  }
  gPrinter->backend.reset();
}

std::string statusText(const std::optional<std::uint8_t>& status) {
  return status ? printerStatusText(*status) : kNoPort;
}

}  // namespace

std::string printerStatusText(std::uint8_t statusByte) {
  std::string text = (statusByte & 0x80) != 0 ? "on line" : "off line";
  if ((statusByte & 0x20) != 0) text = "paper out";
  if ((statusByte & 0x10) == 0) text += " - Error";
  return text;
}

PrinterFailure printerFailure(const std::string& name, const std::string& action, const std::string& reason) {
  return {utf8ToCp437("Der Drucker »") + name + utf8ToCp437("« konnte nicht ") + action +
              utf8ToCp437(" werden: ") + reason,
          reason};
}

void setPrinterIdleSend(std::chrono::milliseconds wait) { gIdleSendMs = wait.count(); }

PrinterGuard startPrinterUnit(PrinterMode mode, PrinterWaitHook waitHook) {
  finishQuietly();
  gMode = mode;
  gWaitHook = std::move(waitHook);
  const char* setting = units::setting("TARVIK_PRINTER");
  if (setting == nullptr || *setting == '\0')
    gLookupPending = true;
  else
    gPrinter->backend = chooseBackend(setting);
  PrinterGuard guard;
  guard.active_ = true;
  return guard;
}

PrinterGuard::~PrinterGuard() {
  if (active_) finishQuietly();
}

PrinterGuard::PrinterGuard(PrinterGuard&& other) noexcept : active_(std::exchange(other.active_, false)) {}

PrinterGuard& PrinterGuard::operator=(PrinterGuard&& other) noexcept {
  if (this != &other) {
    // A guard of a fresh start replaces this one without ending its unit.
    if (active_ && !other.active_) finishQuietly();
    active_ = std::exchange(other.active_, false);
  }
  return *this;
}

void setPrinterJobTitle(std::string cp437) {
  std::lock_guard<std::mutex> lock(gTitleLock);
  gJobTitle = std::move(cp437);
}

std::string printerJobTitle() {
  std::lock_guard<std::mutex> lock(gTitleLock);
  return gJobTitle;
}

std::string printerStatusReason() { return gStatusReason; }

std::string queryPrinterStatus(int port) {
  gStatusReason.clear();
  if (port != 1) return kNoPort;
  if (currentBackend() == nullptr) {
    gStatusReason = gLookupPending ? gLookupReason : std::string();
    return kNoPort;
  }
  // A thread busy on a printer that takes nothing holds the lock: such a
  // printer is busy.
  gStatusReason.clear();
  std::unique_lock<std::timed_mutex> lock(gPrinter->lock, kEndWait);
  if (!lock.owns_lock()) return printerStatusText(kBusyStatus);
  std::string text = statusText(gPrinter->backend->statusByte());
  if (std::optional<PrinterFailure> problem = gPrinter->backend->statusProblem())
    gStatusReason = problem->reason();
  return text;
}

namespace {

void post(Command command) {
  printerThread().post(std::move(command));
  if (gMode == PrinterMode::waiting) awaitPrinter();
}

}  // namespace

void openPrinter() {
  backend();
  post({Command::Kind::open, {}});
}

void closePrinter() {
  if (gThread) post({Command::Kind::close, {}});
}

void printerWrite(std::string_view cp437) {
  backend();
  post({Command::Kind::write, std::string(cp437)});
}

void printerWriteLine(std::string_view cp437) { printerWrite(std::string(cp437) + "\r\n"); }

void printerEchoLine(std::string_view cp437) {
  backend();
  post({Command::Kind::echo, std::string(cp437) + "\r\n"});
}

std::optional<PrinterStop> takePrinterStop() { return gThread ? gThread->takeStop() : std::nullopt; }

void awaitPrinter() {
  if (!gThread) return;
  gThread->await(gWaitHook);
  if (std::optional<std::string> failure = gThread->takeFailure()) throw FatalError(*failure);
}

std::string takePrinterReport() { return std::exchange(gReport, {}); }

}  // namespace units
