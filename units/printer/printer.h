// The printer unit: the status of printer port 1 and the printer as a byte
// stream. One backend, chosen at start-up from the setting TARVIK_PRINTER,
// stands for the port; the unit keeps it, the open device or job and the
// thread that feeds it inside this module. Texts are CP437.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace units {

// The status text of a parallel status byte: "on line" (bit 7), "off line",
// "paper out" (bit 5 wins), " - Error" appended when bit 4 is clear.
std::string printerStatusText(std::uint8_t statusByte);

// How the callers of openPrinter, printerWrite and closePrinter meet the
// printer thread: queued, they go on at once (the logger, whose commit must
// not wait for a printer); waiting, each call returns when the thread has
// done it and throws its failure (the evaluator, whose run ends there).
enum class PrinterMode { queued, waiting };

// Asked every 50 ms while a waiting call waits for the printer, with the
// time waited so far; it may throw to end the wait (a signal that ends the
// program).
using PrinterWaitHook = std::function<void(std::chrono::milliseconds waited)>;

// The unit's exit step: hands the printer thread a close, waits until it has
// done all it was given and ends it. A printer that takes nothing is waited
// for about two seconds; what it did not print is then said in the report.
// A failure it meets is kept for takePrinterReport, not thrown.
class PrinterGuard {
 public:
  PrinterGuard() = default;
  ~PrinterGuard();
  PrinterGuard(const PrinterGuard&) = delete;
  PrinterGuard& operator=(const PrinterGuard&) = delete;
  PrinterGuard(PrinterGuard&& other) noexcept;
  PrinterGuard& operator=(PrinterGuard&& other) noexcept;

 private:
  friend PrinterGuard startPrinterUnit(PrinterMode mode, PrinterWaitHook waitHook);
  bool active_ = false;
};

// The start-up step: reads TARVIK_PRINTER (a device path, "cups:QUEUE",
// "cups:", "file:PATH" or unset) and chooses the backend once; when unset,
// at the first status query or opening, and again at the next while none
// was found (a CUPS server that comes later).
[[nodiscard]] PrinterGuard startPrinterUnit(PrinterMode mode = PrinterMode::queued,
                                            PrinterWaitHook waitHook = {});

// Names what goes to the printer from now on (the program and the contest,
// CP437): a CUPS queue shows it as the jobs' title, with their sheet.
void setPrinterJobTitle(std::string cp437);

// Why the last status query found the printer not ready, in German (CP437):
// a server that does not answer or cannot be reached, a queue that does not
// exist, takes no jobs or is paused; empty when the printer answered itself.
std::string printerStatusReason();

// The status text of a port; only port 1 exists, any other gives "kein Port".
// A CUPS server that does not answer gives up after about two seconds, and
// so does a printer busy taking data ("off line").
std::string queryPrinterStatus(int port);

// The printer is fed by a thread of its own: these hand their work to it in
// order and, queued, return at once, whatever the printer does. Opening
// twice or closing a closed printer does nothing. A failure of the printer
// closes it and drops the writes handed over until the next openPrinter; it
// is reported by takePrinterStop and awaitPrinter (and thrown here when
// waiting). A missing printer throws in either mode.
void openPrinter();
void closePrinter();
void printerWrite(std::string_view cp437);
void printerWriteLine(std::string_view cp437);
// A line that is printed only if the status is "on line" at its turn;
// otherwise the printer is closed as by closePrinter. `number` (the contact's
// serial number, 0 for none) names the line where it did not reach paper.
//
// Echo lines are never lost: a line that finds the printer not ready or
// closed by a failure, and the lines of a sheet the printer refused (a CUPS
// queue that is gone or takes no jobs, a server that cannot be reached), are
// held. The next opening (openPrinter, requestPrinterOn) prints them first,
// in order; the end prints them where the printer is ready by then, and
// otherwise its report says how many and which did not reach paper.
void printerEchoLine(std::string_view cp437, int number = 0);

// Hands the thread a request to switch printing on: it asks the status and,
// on "on line", opens the printer. Returns at once; the answer is taken with
// takePrinterAnswer once it came.
void requestPrinterOn();

struct PrinterAnswer {
  bool on = false;      // the printer is open now
  std::string status;   // the status text it answered
  std::string reason;   // why it is not ready, in German (CP437); may be empty
  bool failed = false;  // it was on line, but opening it failed for `reason`
};

// The answer to the last requestPrinterOn, once it came. A printer thread
// that has hung on its printer for some seconds answers at once, "off line".
std::optional<PrinterAnswer> takePrinterAnswer();

// Why the thread closed the printer on its own.
struct PrinterStop {
  std::string message;  // the German message, empty when the printer was merely not on line
  std::string reason;   // its cause alone, for a short notice
};

// The printer thread's own closing since the last call, if any.
std::optional<PrinterStop> takePrinterStop();

// Waits until the thread has done all it was given; a failure it met and
// nobody took throws FatalError (a printer not on line stays for
// takePrinterStop).
void awaitPrinter();

// The failure the exit step met, for the program to report once the
// terminal is restored; empty when there was none.
std::string takePrinterReport();

}  // namespace units
