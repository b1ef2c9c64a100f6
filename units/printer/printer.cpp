// The printer unit's state and its choice of backend. The backend is chosen
// once by startPrinterUnit and dropped by the guard; every call in between
// goes to it. Without a backend the port is missing ("kein Port"). When
// nothing is set, the choice waits for the first status query, opening or
// request to switch on, so that a program that never prints never asks CUPS
// for a default queue; the lookup is done under its own lock, on whichever
// thread needs it first.
//
// Opening, writing, closing and the requests to switch on go through a queue
// to the printer thread (printer_thread.h), started at the first of them:
// the caller never waits for the printer. The status query of
// queryPrinterStatus runs on the caller's thread; one lock keeps the two from
// calling the backend at the same time.
//
// A printer may take nothing at all (a FIFO nobody reads, a device that
// blocks): nothing of the caller's ever waits for it without end. The end
// waits for the thread kEndWait and then leaves it where it hangs, with what
// it holds, saying what was not printed; a status query waits kEndWait for
// the lock and then answers as a busy printer; a waiting caller is asked
// every so often whether to go on (the evaluator's signals).
#include "units/printer/printer.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "units/printer/printer_backend.h"
#include "units/printer/printer_messages.h"
#include "units/printer/printer_thread.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"
#include "units/text/settings.h"

namespace units {
namespace {

std::unique_ptr<Printer> gPrinter = std::make_unique<Printer>();
std::mutex gLookupLock;       // for the three below and the lookup itself
bool gLookupPending = false;  // nothing set and no backend found yet
std::string gLookupReason;    // why the last lookup found none (CP437)
std::string gReport;          // the exit step's failures, for takePrinterReport
PrinterMode gMode = PrinterMode::queued;
PrinterWaitHook gWaitHook;
std::string gStatusReason;  // of the last status query
std::mutex gTitleLock;      // the title is read on the printer thread
std::string gJobTitle;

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

// Looks for the backend of `printer` now if nothing was set and none was
// found so far (a CUPS server that comes later); why none came. Under
// gLookupLock.
std::string lookUpLocked(Printer& printer) {
  if (!gLookupPending || &printer != gPrinter.get()) return {};
  std::unique_ptr<PrinterBackend> found = autoBackend(gLookupReason);
  if (found) {
    gLookupReason.clear();
    std::lock_guard<std::timed_mutex> lock(printer.lock);
    printer.backend = std::move(found);
    gLookupPending = false;
  }
  return gLookupReason;
}

// The printer thread's lookup.
std::string lookUpBackend(Printer& printer) {
  std::lock_guard<std::mutex> lock(gLookupLock);
  return lookUpLocked(printer);
}

// The backend, looked for first where needed; none when there is no port,
// and then `reason` says why, where it was the server.
PrinterBackend* currentBackend(std::string* reason = nullptr) {
  std::lock_guard<std::mutex> lock(gLookupLock);
  std::string why = lookUpLocked(*gPrinter);
  if (reason != nullptr) *reason = std::move(why);
  return gPrinter->backend.get();
}

void requireBackend() {
  if (currentBackend() == nullptr) throw FatalError(msgCp437(kNoPrinterSet));
}

std::unique_ptr<PrinterThread> gThread;

PrinterThread& printerThread() {
  if (!gThread) gThread = std::make_unique<PrinterThread>(*gPrinter, lookUpBackend);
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
  {
    std::lock_guard<std::mutex> lock(gLookupLock);
    gLookupPending = false;
  }
  gWaitHook = {};
  if (gThread) {
    const bool ended = gThread->finish();
    std::optional<PrinterStop> stop = gThread->takeStop();
    if (stop && !stop->message.empty()) gReport += stop->message + "\n";
    if (!ended) {
      // The thread still holds the backend and its lock.
      std::lock_guard<std::mutex> lock(gLookupLock);
      abandoned().push_back({std::move(gThread), std::move(gPrinter)});
      gPrinter = std::make_unique<Printer>();
    }
    gThread.reset();
  }
  gPrinter->backend.reset();
}

}  // namespace

std::string printerStatusText(std::uint8_t statusByte) {
  std::string text = (statusByte & 0x80) != 0 ? "on line" : "off line";
  if ((statusByte & 0x20) != 0) text = "paper out";
  if ((statusByte & 0x10) == 0) text += " - Error";
  return text;
}

PrinterFailure printerFailure(const std::string& name, PrinterAction action, const std::string& reason) {
  const char* message = kPrinterActionMessages[0].message;
  for (const PrinterActionMessage& m : kPrinterActionMessages)
    if (m.action == action) message = m.message;
  return {msgCp437(message, name, reason), reason};
}

PrinterGuard startPrinterUnit(PrinterMode mode, PrinterWaitHook waitHook) {
  finishQuietly();
  gMode = mode;
  gWaitHook = std::move(waitHook);
  const char* setting = units::setting("TARVIK_PRINTER");
  if (setting == nullptr || *setting == '\0') {
    std::lock_guard<std::mutex> lock(gLookupLock);
    gLookupPending = true;
  } else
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
  std::string lookupReason;
  if (currentBackend(&lookupReason) == nullptr) {
    gStatusReason = lookupReason;
    return kNoPort;
  }
  // A thread busy on a printer that takes nothing holds the lock: such a
  // printer is busy.
  gStatusReason.clear();
  std::unique_lock<std::timed_mutex> lock(gPrinter->lock, kEndWait);
  if (!lock.owns_lock()) return printerStatusText(kBusyStatus);
  std::string text = portStatusText(gPrinter->backend->statusByte());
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
  requireBackend();
  post(Command(Command::Kind::open));
}

void closePrinter() {
  if (gThread) post(Command(Command::Kind::close));
}

void printerWrite(std::string_view cp437) {
  requireBackend();
  post(Command(Command::Kind::write, std::string(cp437)));
}

void printerWriteLine(std::string_view cp437) { printerWrite(std::string(cp437) + "\r\n"); }

// No lookup here: a line handed over while no printer is known is held by the
// thread, and the caller never waits for a lookup.
void printerEchoLine(std::string_view cp437, int number) {
  Command line{Command::Kind::echo, std::string(cp437) + "\r\n"};
  if (number > 0) line.numbers.push_back(number);
  post(std::move(line));
}

void requestPrinterOn() { post(Command(Command::Kind::ask)); }

std::optional<PrinterAnswer> takePrinterAnswer() { return gThread ? gThread->takeAnswer() : std::nullopt; }

std::optional<PrinterStop> takePrinterStop() { return gThread ? gThread->takeStop() : std::nullopt; }

void awaitPrinter() {
  if (!gThread) return;
  gThread->await(gWaitHook);
  if (std::optional<std::string> failure = gThread->takeFailure()) throw FatalError(*failure);
}

std::string takePrinterReport() { return std::exchange(gReport, {}); }

}  // namespace units
