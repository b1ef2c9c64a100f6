// The printer thread's run and its commands. It takes the printer's lock for
// every call of the backend, so that a status query of the caller's never
// meets one of its own. What it holds back is printer_held.cpp's.
#include "units/printer/printer_thread.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "units/printer/printer_messages.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace units {
namespace {

// How often a waiting caller's hook is asked.
constexpr auto kHookEvery = std::chrono::milliseconds(50);

// How long text waits for its sheet; set by tests while the thread may run.
std::atomic<std::int64_t> gIdleSendMs{60'000};

}  // namespace

std::string portStatusText(const std::optional<std::uint8_t>& status) {
  return status ? printerStatusText(*status) : kNoPort;
}

std::string shownStatus(const std::string& status) { return status == kNoPort ? msgCp437(kNoPort) : status; }

void setPrinterIdleSend(std::chrono::milliseconds wait) { gIdleSendMs = wait.count(); }

PrinterThread::PrinterThread(Printer& printer, LookUp lookUp)
    : printer_(printer), lookUp_(std::move(lookUp)) {
  // Signals stay with the program's own thread.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  thread_ = std::thread([this] { run(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

bool PrinterThread::finish() {
  if (!thread_.joinable()) return true;
  post(Command(Command::Kind::close));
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

void PrinterThread::post(Command command) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (command.kind == Command::Kind::ask) ++asks_;
    commands_.push_back(std::move(command));
  }
  work_.notify_one();
}

void PrinterThread::await(const PrinterWaitHook& hook) {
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

std::optional<PrinterStop> PrinterThread::takeStop() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(stop_, std::nullopt);
}

std::optional<std::string> PrinterThread::takeFailure() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!stop_ || stop_->message.empty()) return std::nullopt;
  return std::exchange(stop_, std::nullopt)->message;
}

std::optional<PrinterAnswer> PrinterThread::takeAnswer() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (answer_) return std::exchange(answer_, std::nullopt);
  const bool hung = busy_ && current_.kind != Command::Kind::ask &&
                    std::chrono::steady_clock::now() - currentSince_ >= kEndWait;
  if (asks_ == 0 || !hung) return std::nullopt;
  // The asks wait behind a printer that takes nothing: answered now, dropped.
  std::erase_if(commands_, [](const Command& c) { return c.kind == Command::Kind::ask; });
  asks_ = 0;
  return PrinterAnswer{false, printerStatusText(kBusyStatus), msgCp437(kTakesNothingAnswer), false};
}

void PrinterThread::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (commands_.empty()) {
      if (ending_) {
        busy_ = true;
        lock.unlock();
        printHeldAtEnd();
        lock.lock();
        finished_ = true;
        done_.notify_all();
        return;
      }
      if (!waitForWork(lock)) {
        busy_ = true;
        currentSince_ = std::chrono::steady_clock::now();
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
    currentSince_ = std::chrono::steady_clock::now();
    const Command command = current_;
    lock.unlock();
    execute(command);
    lock.lock();
    current_ = Command(Command::Kind::close);
    busy_ = false;
    if (commands_.empty()) idle_.notify_all();
  }
}

// Waits for a command; false when text has waited a whole idle time for its
// sheet instead.
bool PrinterThread::waitForWork(std::unique_lock<std::mutex>& lock) {
  auto ready = [this] { return !commands_.empty() || ending_; };
  if (!open_ || !pending_) {
    work_.wait(lock, ready);
    return true;
  }
  return work_.wait_until(lock, lastWrite_ + std::chrono::milliseconds(gIdleSendMs.load()), ready);
}

void PrinterThread::sendPending() {
  std::lock_guard<std::timed_mutex> lock(printer_.lock);
  pending_ = false;
  try {
    printer_.backend->sendPending();
  } catch (const FatalError& e) {
    fail(e);
  }
  settle(*printer_.backend);
}

void PrinterThread::execute(const Command& command) {
  if (command.kind == Command::Kind::ask) {
    ask();
    return;
  }
  std::lock_guard<std::timed_mutex> lock(printer_.lock);
  PrinterBackend* backend = printer_.backend.get();
  if (backend == nullptr) {
    if (command.kind == Command::Kind::echo) hold(command);
    return;
  }
  {
    std::lock_guard<std::mutex> own(mutex_);
    name_ = backend->name();
  }
  try {
    switch (command.kind) {
      case Command::Kind::open:
        openNow(*backend);
        break;
      case Command::Kind::write:
        if (open_) writeTracked(*backend, command.bytes, command.numbers);
        break;
      case Command::Kind::echo:
        // An echo that comes after the printer closed itself is held too.
        if (open_)
          echo(*backend, command);
        else
          hold(command);
        break;
      case Command::Kind::close:
        if (open_) {
          open_ = false;
          backend->close();
        }
        break;
      case Command::Kind::ask:
        break;
    }
    lastWrite_ = std::chrono::steady_clock::now();
  } catch (const FatalError& e) {
    fail(e);
  }
  settle(*backend);
}

// After a call of the backend: the lines it still holds, and whether it holds
// text for a sheet.
void PrinterThread::settle(PrinterBackend& backend) {
  while (inBackend_.size() > backend.pendingLines()) inBackend_.pop_front();
  pending_ = open_ && backend.hasPending();
}

// Opens the printer and prints what was held first.
void PrinterThread::openNow(PrinterBackend& backend) {
  if (!open_) backend.open();
  open_ = true;
  HeldLines held;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held = std::exchange(held_, {});
    if (held.empty()) return;
    // Under way now, for the report of an end that cannot wait for it.
    current_ = Command(Command::Kind::write, held.text, held.numbers);
  }
  writeTracked(backend, held.text, held.numbers);
}

void PrinterThread::writeTracked(PrinterBackend& backend, const std::string& bytes,
                                 const std::vector<int>& numbers) {
  const std::size_t ends = countLineEnds(bytes);
  for (std::size_t i = 0; i < ends; ++i) inBackend_.push_back(i < numbers.size() ? numbers[i] : 0);
  backend.write(bytes);
}

// The line goes only to a printer that is on line; otherwise the printer is
// closed, and the line is held after what its sheet could not send.
void PrinterThread::echo(PrinterBackend& backend, const Command& command) {
  if (portStatusText(backend.statusByte()) == "on line") {
    writeTracked(backend, command.bytes, command.numbers);
    return;
  }
  std::optional<PrinterFailure> problem = backend.statusProblem();
  open_ = false;
  try {
    backend.close();
  } catch (const FatalError& e) {
    fail(e);
    hold(command);
    return;
  }
  hold(command);
  std::lock_guard<std::mutex> lock(mutex_);
  if (problem)
    keep({problem->what(), problem->reason()});
  else
    keep({});
}

// A request to switch printing on: the status, and on "on line" the opening,
// whose failure is the answer's: the caller had not switched printing on.
void PrinterThread::ask() {
  PrinterAnswer answer{false, kNoPort, lookUp_(printer_), false};
  {
    std::lock_guard<std::timed_mutex> lock(printer_.lock);
    if (PrinterBackend* backend = printer_.backend.get()) {
      {
        std::lock_guard<std::mutex> own(mutex_);
        name_ = backend->name();
      }
      answer.status = portStatusText(backend->statusByte());
      std::optional<PrinterFailure> problem = backend->statusProblem();
      answer.reason = problem ? problem->reason() : std::string();
      if (answer.status == "on line") {
        try {
          openNow(*backend);
          answer.on = true;
        } catch (const FatalError& e) {
          closeAfterFailure(*backend);
          const auto* failure = dynamic_cast<const PrinterFailure*>(&e);
          answer.reason = failure != nullptr ? failure->reason() : std::string(e.what());
          answer.failed = true;
        }
        lastWrite_ = std::chrono::steady_clock::now();
        settle(*backend);
      }
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  answer_ = std::move(answer);
  asks_ = std::max(asks_ - 1, 0);
}

// A failure closes the printer; what the backend could not send is held.
void PrinterThread::fail(const FatalError& e) {
  closeAfterFailure(*printer_.backend);
  const auto* failure = dynamic_cast<const PrinterFailure*>(&e);
  std::lock_guard<std::mutex> lock(mutex_);
  keep({e.what(), failure != nullptr ? failure->reason() : std::string(e.what())});
}

void PrinterThread::closeAfterFailure(PrinterBackend& backend) {
  if (open_) {
    open_ = false;
    try {
      backend.close();
    } catch (const FatalError&) {
      // The first failure is the one to report.
    }
  }
  reclaimUnsent(backend);
}

// A failure is not overwritten by a later stop before it is taken. An answer
// "on" nobody took yet is one no longer: the printer closed again.
void PrinterThread::keep(PrinterStop stop) {
  if (answer_ && answer_->on)
    *answer_ = PrinterAnswer{false, answer_->status, stop.reason, !stop.message.empty()};
  if (!stop_ || stop_->message.empty()) stop_ = std::move(stop);
}

}  // namespace units
