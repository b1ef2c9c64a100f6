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
#include "units/printer/printer.h"

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "units/printer/printer_backend.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace units {
namespace {

std::unique_ptr<PrinterBackend> gBackend;
bool gLookupPending = false;  // nothing set and no backend looked for yet
std::mutex gBackendLock;      // held for every call of the backend
std::string gReport;          // the exit step's failures, for takePrinterReport
PrinterMode gMode = PrinterMode::queued;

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
  const char* text = std::getenv("TARVIK_PRINTER_STATUS");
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

// Unset: the CUPS default queue, else the first line printer device, else none.
std::unique_ptr<PrinterBackend> autoBackend() {
  if (std::optional<std::string> queue = cupsDefaultQueue()) return makeCupsPrinter(*queue);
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

// The backend, looked for now if nothing was set; none when there is no port.
PrinterBackend* currentBackend() {
  if (std::exchange(gLookupPending, false)) gBackend = autoBackend();
  return gBackend.get();
}

PrinterBackend& backend() {
  if (currentBackend() == nullptr) throw FatalError(utf8ToCp437("Kein Drucker vorhanden (TARVIK_PRINTER)."));
  return *gBackend;
}

struct Command {
  enum class Kind { open, write, echo, close } kind;
  std::string bytes;
};

std::string statusText(const std::optional<std::uint8_t>& status);

class PrinterThread {
 public:
  PrinterThread() {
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

  // Does what is left, closes the printer and ends the thread.
  void finish() {
    if (!thread_.joinable()) return;
    post({Command::Kind::close, {}});
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ending_ = true;
    }
    work_.notify_one();
    thread_.join();
  }

  void post(Command command) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      commands_.push_back(std::move(command));
    }
    work_.notify_one();
  }

  void await() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return commands_.empty() && !busy_; });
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
        if (ending_) return;
        if (!waitForWork(lock)) {
          busy_ = true;
          lock.unlock();
          sendPending();
          lock.lock();
          busy_ = false;
        }
        continue;
      }
      Command command = std::move(commands_.front());
      commands_.pop_front();
      busy_ = true;
      lock.unlock();
      execute(command);
      lock.lock();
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
    std::lock_guard<std::mutex> lock(gBackendLock);
    pending_ = false;
    try {
      gBackend->sendPending();
    } catch (const FatalError& e) {
      fail(e);
    }
  }

  void execute(const Command& command) {
    std::lock_guard<std::mutex> lock(gBackendLock);
    if (!gBackend) return;
    try {
      switch (command.kind) {
        case Command::Kind::open:
          if (!open_) gBackend->open();
          open_ = true;
          break;
        case Command::Kind::write:
          if (open_) gBackend->write(command.bytes);
          break;
        case Command::Kind::echo:
          if (open_) echo(command.bytes);
          break;
        case Command::Kind::close:
          if (open_) {
            open_ = false;
            gBackend->close();
          }
          break;
      }
      lastWrite_ = std::chrono::steady_clock::now();
    } catch (const FatalError& e) {
      fail(e);
    }
    pending_ = open_ && gBackend->hasPending();
  }

  void echo(const std::string& line) {
    if (statusText(gBackend->statusByte()) == "on line") {
      gBackend->write(line);
      return;
    }
    std::optional<PrinterFailure> problem = gBackend->statusProblem();
    open_ = false;
    gBackend->close();
    std::lock_guard<std::mutex> lock(mutex_);
    if (problem)
      keep({problem->what(), problem->reason()});
    else
      keep({});
  }

  // A failure closes the printer; what the backend still holds is dropped.
  void fail(const FatalError& e) {
    if (open_) {
      open_ = false;
      try {
        gBackend->close();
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

  std::mutex mutex_;
  std::condition_variable work_, idle_;
  std::deque<Command> commands_;
  bool busy_ = false;
  bool ending_ = false;
  std::optional<PrinterStop> stop_;
  // The thread's own: whether the printer is open, and when it was last used.
  bool open_ = false;
  bool pending_ = false;  // the backend holds text for a sheet
  std::chrono::steady_clock::time_point lastWrite_;
  std::thread thread_;
};

std::unique_ptr<PrinterThread> gThread;

PrinterThread& printerThread() {
  if (!gThread) gThread = std::make_unique<PrinterThread>();
  return *gThread;
}

// The exit step cannot throw: it keeps its failure for takePrinterReport.
void finishQuietly() noexcept {
  gLookupPending = false;
  if (gThread) {
    gThread->finish();
    std::optional<PrinterStop> stop = gThread->takeStop();
    if (stop && !stop->message.empty()) gReport += stop->message + "\n";
    gThread.reset();
  }
  gBackend.reset();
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

PrinterGuard startPrinterUnit(PrinterMode mode) {
  finishQuietly();
  gMode = mode;
  const char* setting = std::getenv("TARVIK_PRINTER");
  if (setting == nullptr || *setting == '\0')
    gLookupPending = true;
  else
    gBackend = chooseBackend(setting);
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

std::string queryPrinterStatus(int port) {
  if (port != 1 || currentBackend() == nullptr) return kNoPort;
  std::lock_guard<std::mutex> lock(gBackendLock);
  return statusText(gBackend->statusByte());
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
  gThread->await();
  if (std::optional<std::string> failure = gThread->takeFailure()) throw FatalError(*failure);
}

std::string takePrinterReport() { return std::exchange(gReport, {}); }

}  // namespace units
