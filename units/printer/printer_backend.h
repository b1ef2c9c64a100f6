// The backends behind the printer unit. Internal to units/printer*.cpp: a
// backend owns its device or job; the unit calls open before write and close
// after, and asks for the status at any time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace units {

class PrinterBackend {
 public:
  virtual ~PrinterBackend() = default;
  // The parallel status byte, or none when the port is missing.
  virtual std::optional<std::uint8_t> statusByte() = 0;
  virtual void open() = 0;
  virtual void write(std::string_view cp437) = 0;
  virtual void close() = 0;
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

// The name of the CUPS default queue, if a server answers quickly and has one.
std::optional<std::string> cupsDefaultQueue();

// "Der Drucker »NAME« konnte nicht ACTION werden: REASON" (CP437).
std::string printerFailure(const std::string& name, const std::string& action, const std::string& reason);

}  // namespace units
