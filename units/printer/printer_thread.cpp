// The printer thread. It takes the printer's lock for every call of the
// backend, so that a status query of the caller's never meets one of its own.
// What it holds back is kept with the serial numbers of its lines, so that
// the end can say which did not reach the paper.
#include "units/printer/printer_thread.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace units {
namespace {

// How often a waiting caller's hook is asked.
constexpr auto kHookEvery = std::chrono::milliseconds(50);

// How long text waits for its sheet; set by tests while the thread may run.
std::atomic<std::int64_t> gIdleSendMs{60'000};

std::size_t lineEnds(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// "1-10, 12": the runs of numbers that follow each other, in their order.
std::string numberRuns(const std::vector<int>& numbers) {
  std::string out;
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t last = i;
    while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
    if (!out.empty()) out += ", ";
    out += std::to_string(numbers[i]);
    if (last > i) out += "-" + std::to_string(numbers[last]);
    i = last + 1;
  }
  return out;
}

bool carriesText(const Command& c) { return c.kind == Command::Kind::write || c.kind == Command::Kind::echo; }

}  // namespace

std::string portStatusText(const std::optional<std::uint8_t>& status) {
  return status ? printerStatusText(*status) : kNoPort;
}

std::string unprintedText(long lines, const std::vector<int>& numbers) {
  std::vector<int> known;
  std::copy_if(numbers.begin(), numbers.end(), std::back_inserter(known), [](int n) { return n > 0; });
  std::string text = lines == 1 ? std::string("1 Zeile ist nicht gedruckt")
                                : std::to_string(lines) + " Zeilen sind nicht gedruckt";
  if (!known.empty()) text += " (Nr. " + numberRuns(known) + ")";
  return text;
}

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
  return PrinterAnswer{false, printerStatusText(kBusyStatus), utf8ToCp437("er nimmt nichts an")};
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
  while (inBackend_.size() > printer_.backend->pendingLines()) inBackend_.pop_front();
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
  while (inBackend_.size() > backend->pendingLines()) inBackend_.pop_front();
  pending_ = open_ && backend->hasPending();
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
  const std::size_t ends = lineEnds(bytes);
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

// A request to switch printing on: the status, and on "on line" the opening.
// Its failure is the answer's, not a stop: the printer was not on yet.
void PrinterThread::ask() {
  PrinterAnswer answer{false, kNoPort, lookUp_(printer_)};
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
        }
        lastWrite_ = std::chrono::steady_clock::now();
        while (inBackend_.size() > backend->pendingLines()) inBackend_.pop_front();
        pending_ = open_ && backend->hasPending();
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

// Text the backend knows it never sent goes back ahead of what is held, with
// the numbers of its lines: they are the last the backend was given.
void PrinterThread::reclaimUnsent(PrinterBackend& backend) {
  const std::string unsent = backend.takeUnsent();
  if (unsent.empty()) {
    inBackend_.clear();
    return;
  }
  const std::size_t ends = lineEnds(unsent);
  while (inBackend_.size() > ends) inBackend_.pop_front();
  std::vector<int> numbers(ends - inBackend_.size(), 0);
  numbers.insert(numbers.end(), inBackend_.begin(), inBackend_.end());
  inBackend_.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  held_.text.insert(0, unsent);
  held_.numbers.insert(held_.numbers.begin(), numbers.begin(), numbers.end());
}

void PrinterThread::hold(const Command& command) {
  std::vector<int> numbers = command.numbers;
  numbers.resize(lineEnds(command.bytes), 0);
  std::lock_guard<std::mutex> lock(mutex_);
  held_.text += command.bytes;
  held_.numbers.insert(held_.numbers.end(), numbers.begin(), numbers.end());
}

// The end's last try for what is held: printed where the printer is on line
// now, otherwise named in the report with the reason.
void PrinterThread::printHeldAtEnd() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (held_.empty()) return;
  }
  std::lock_guard<std::timed_mutex> lock(printer_.lock);
  PrinterBackend* backend = printer_.backend.get();
  if (backend == nullptr) {
    reportHeld(utf8ToCp437("Kein Drucker vorhanden (TARVIK_PRINTER)"));
    return;
  }
  const std::string status = portStatusText(backend->statusByte());
  if (status != "on line") {
    std::optional<PrinterFailure> problem = backend->statusProblem();
    reportHeld(problem ? std::string(problem->what())
                       : utf8ToCp437("Der Drucker »") + backend->name() +
                             utf8ToCp437("« ist nicht bereit (") + status + ")");
    return;
  }
  try {
    openNow(*backend);
    open_ = false;
    backend->close();
  } catch (const FatalError& e) {
    closeAfterFailure(*backend);
    reportHeld(e.what());
  }
  inBackend_.clear();
}

// The report of what is held replaces a stop nobody took: it says the reason too.
void PrinterThread::reportHeld(const std::string& why) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (held_.empty()) return;
  const std::size_t lines = lineEnds(held_.text);
  const std::string what = lines > 0 ? unprintedText(static_cast<long>(lines), held_.numbers)
                                     : std::string("der Rest ist nicht gedruckt");
  stop_ = PrinterStop{why + "; " + what + ".", what};
}

// A failure is not overwritten by a later stop before it is taken.
void PrinterThread::keep(PrinterStop stop) {
  if (!stop_ || stop_->message.empty()) stop_ = std::move(stop);
}

// The lines held, of the command under way and of those still waiting, said
// as the failure of a printer that took nothing; under mutex_.
void PrinterThread::keepUnprinted() {
  long lines = 0;
  bool text = false;
  std::vector<int> numbers;
  auto count = [&](const std::string& bytes, std::vector<int> numbered) {
    const std::size_t ends = lineEnds(bytes);
    lines += static_cast<long>(ends);
    text = text || !bytes.empty();
    numbered.resize(ends, 0);
    numbers.insert(numbers.end(), numbered.begin(), numbered.end());
  };
  count(held_.text, held_.numbers);
  if (carriesText(current_)) count(current_.bytes, current_.numbers);
  for (const Command& c : commands_)
    if (carriesText(c)) count(c.bytes, c.numbers);
  // A request to switch on that did not come through leaves nothing unprinted.
  if (!text && current_.kind == Command::Kind::ask) return;
  std::string what = lines > 0                              ? unprintedText(lines, numbers)
                     : text                                 ? utf8ToCp437("der Rest ist nicht gedruckt")
                     : current_.kind == Command::Kind::open ? utf8ToCp437("er ließ sich nicht öffnen")
                                                            : utf8ToCp437("er ließ sich nicht schließen");
  const std::string reason = utf8ToCp437("nimmt nichts an, ") + what;
  stop_ = PrinterStop{utf8ToCp437("Der Drucker »") + name_ + utf8ToCp437("« ") + reason + ".", reason};
}

}  // namespace units
