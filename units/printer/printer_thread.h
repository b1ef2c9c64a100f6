// The printer unit's thread (printer_thread.cpp, and printer_held.cpp for
// what it holds back), internal to units/printer*.cpp and the unit's tests. It owns the printer's open state
// and works off the commands handed to it in order; a failure closes the printer and is kept for the caller.
// Lines that were handed over but never reached the printer (a queue that
// refused its sheet, an echo that found the printer not ready) are held:
// the next opening prints them first, and the end tries them once more and
// otherwise names them in its report.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "units/printer/printer.h"
#include "units/printer/printer_backend.h"

namespace units {

// The backend and the lock held for every call of it.
struct Printer {
  std::unique_ptr<PrinterBackend> backend;
  std::timed_mutex lock;
};

// The status text of a port that answered `status`; none is "kein Port".
inline constexpr const char* kNoPort = N_("kein Port");
std::string portStatusText(const std::optional<std::uint8_t>& status);
// A status text as a message says it: "kein Port" in the operator's language
// (CP437), the printer's own texts as they are.
std::string shownStatus(const std::string& status);

// The status byte of a printer that is busy taking data.
inline constexpr std::uint8_t kBusyStatus = 0x10;

struct Command {
  enum class Kind { open, write, echo, close, ask };
  explicit Command(Kind k, std::string text = {}, std::vector<int> lineNumbers = {})
      : kind(k), bytes(std::move(text)), numbers(std::move(lineNumbers)) {}
  Kind kind;
  std::string bytes;
  std::vector<int> numbers;  // the serial numbers of its lines, where they have them
};

// Lines that did not reach the printer, in the order they were handed over.
struct HeldLines {
  std::string text;          // CP437, as written
  std::vector<int> numbers;  // one per line end in text; 0 for a line without one
  bool empty() const { return text.empty(); }
};

inline std::size_t countLineEnds(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// "1 Zeile ist nicht gedruckt (Nr. 7)", "12 Zeilen sind nicht gedruckt
// (Nr. 1-10, 12)"; the numbers only where the lines had them (CP437).
std::string unprintedText(long lines, const std::vector<int>& numbers);

// How long the end waits for a printer that takes nothing, and a status
// query for a printer thread that is busy: about the time a CUPS request
// takes to give up.
inline constexpr auto kEndWait = std::chrono::milliseconds(2500);

class PrinterThread {
 public:
  // Looks for a backend where none was set; says why none came.
  using LookUp = std::function<std::string(Printer&)>;

  PrinterThread(Printer& printer, LookUp lookUp);
  PrinterThread(const PrinterThread&) = delete;
  PrinterThread& operator=(const PrinterThread&) = delete;
  ~PrinterThread() { finish(); }

  // Does what is left, tries the held lines, closes the printer and ends the
  // thread; true when it did within kEndWait. Otherwise the thread is left
  // where it hangs, drops what it still had, and what was not printed is
  // kept as a stop.
  bool finish();
  void post(Command command);
  // Asks the hook every so often while it waits; the hook may throw.
  void await(const PrinterWaitHook& hook);
  std::optional<PrinterStop> takeStop();
  // A kept failure; a printer merely not on line stays for takeStop.
  std::optional<std::string> takeFailure();
  // The answer to an ask command, once it came; a thread that has hung on
  // its printer for kEndWait answers for the asks still waiting.
  std::optional<PrinterAnswer> takeAnswer();

 private:
  void run();
  bool waitForWork(std::unique_lock<std::mutex>& lock);
  void sendPending();
  void execute(const Command& command);
  void settle(PrinterBackend& backend);
  void openNow(PrinterBackend& backend);
  void writeTracked(PrinterBackend& backend, const std::string& bytes, const std::vector<int>& numbers);
  void echo(PrinterBackend& backend, const Command& command);
  void ask();
  void fail(const FatalError& e);
  void closeAfterFailure(PrinterBackend& backend);
  void reclaimUnsent(PrinterBackend& backend);
  void hold(const Command& command);
  void printHeldAtEnd();
  void reportHeld(const std::string& why);
  void keep(PrinterStop stop);
  void keepUnprinted();

  Printer& printer_;
  LookUp lookUp_;
  std::mutex mutex_;
  std::condition_variable work_, idle_, done_;
  std::deque<Command> commands_;
  Command current_{Command::Kind::close};  // the command under way
  std::chrono::steady_clock::time_point currentSince_;
  std::string name_;  // the printer's, for a report
  bool busy_ = false;
  bool ending_ = false;
  bool finished_ = false;
  std::optional<PrinterStop> stop_;
  std::optional<PrinterAnswer> answer_;
  int asks_ = 0;    // ask commands not answered yet
  HeldLines held_;  // under mutex_: the end's report reads it
  // The thread's own: whether the printer is open, and when it was last used.
  bool open_ = false;
  bool pending_ = false;  // the backend holds text for a sheet
  // The numbers of the lines the backend holds for its sheet, oldest first.
  std::deque<int> inBackend_;
  std::chrono::steady_clock::time_point lastWrite_;
  std::thread thread_;
};

}  // namespace units
