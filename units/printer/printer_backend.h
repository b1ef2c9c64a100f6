// The backends behind the printer unit. Internal to units/printer*.cpp and
// the unit's tests: a backend owns its device or job; the unit's printer
// thread calls open before write and close after, and the status may be
// asked at any time. Every call comes under the unit's lock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "units/printer/printer_messages.h"
#include "units/text/fatal_error.h"

namespace units {

// A failed printer operation: the message, and its reason alone for the
// logger's message row (CP437).
class PrinterFailure : public FatalError {
 public:
  PrinterFailure(const std::string& message, std::string reason)
      : FatalError(message), reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }
  // The printer (its server) took the request and gave no answer: asking
  // again would wait as long once more.
  bool unanswered() const { return unanswered_; }
  PrinterFailure& markUnanswered() {
    unanswered_ = true;
    return *this;
  }

 private:
  std::string reason_;
  bool unanswered_ = false;
};

class PrinterBackend {
 public:
  virtual ~PrinterBackend() = default;
  // How the printer is named in messages (the path, "cups:QUEUE").
  virtual std::string name() const = 0;
  // The parallel status byte, or none when the port is missing.
  virtual std::optional<std::uint8_t> statusByte() = 0;
  // Why the last statusByte could not ask the printer (a server that does
  // not answer); empty when the byte is the printer's own.
  virtual std::optional<PrinterFailure> statusProblem() const { return std::nullopt; }
  virtual void open() = 0;
  virtual void write(std::string_view cp437) = 0;
  virtual void close() = 0;
  // Text that waits for a sheet to fill; sendPending sends it now.
  virtual bool hasPending() const { return false; }
  virtual void sendPending() {}
  // The line ends in the text that waits for its sheet.
  virtual std::size_t pendingLines() const { return 0; }
  // Text that a failed send left behind, known not to have reached the
  // printer (the server refused it or could not be reached); the backend
  // keeps it until it is taken.
  virtual std::string takeUnsent() { return {}; }
};

// Status byte of a printer that is ready: not busy and selected.
inline constexpr std::uint8_t kReadyStatus = 0x90;

// A line printer device; a path under /dev/usb/ is a USB printer.
std::unique_ptr<PrinterBackend> makeDevicePrinter(std::string path);

// A file the raw stream is appended to, answering a fixed status byte.
std::unique_ptr<PrinterBackend> makeFilePrinter(std::string path, std::uint8_t status);

// A CUPS queue; an empty name is the default queue. None when libcups
// cannot be loaded.
std::unique_ptr<PrinterBackend> makeCupsPrinter(std::string queue);

// The name of the CUPS default queue, if a server answers quickly and has
// one; otherwise `reason` (if given) says why none came when it was the
// server, and stays as it was when the server has no default queue.
std::optional<std::string> cupsDefaultQueue(std::string* reason = nullptr);

// The title of the jobs, set by the program (CP437).
std::string printerJobTitle();

// "Der Drucker »NAME« konnte nicht geöffnet werden: REASON", the sentence of
// `action` in the operator's language (CP437).
PrinterFailure printerFailure(const std::string& name, PrinterAction action, const std::string& reason);

// How long text waits for its sheet to fill before it goes out anyway
// (a minute); tests shorten it.
void setPrinterIdleSend(std::chrono::milliseconds wait);

}  // namespace units
