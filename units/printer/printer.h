// The printer unit: the status of printer port 1 and the printer as a byte
// stream. One backend, chosen at start-up from the setting TARVIK_PRINTER,
// stands for the port; the unit keeps it, and the open device or job, inside
// this module. Texts are CP437.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace units {

// The status text of a parallel status byte: "on line" (bit 7), "off line",
// "paper out" (bit 5 wins), " - Error" appended when bit 4 is clear.
std::string printerStatusText(std::uint8_t statusByte);

// The unit's exit step: finishes an open job or closes the device.
class PrinterGuard {
 public:
  PrinterGuard() = default;
  ~PrinterGuard();
  PrinterGuard(const PrinterGuard&) = delete;
  PrinterGuard& operator=(const PrinterGuard&) = delete;
  PrinterGuard(PrinterGuard&& other) noexcept;
  PrinterGuard& operator=(PrinterGuard&& other) noexcept;

 private:
  friend PrinterGuard startPrinterUnit();
  bool active_ = false;
};

// The start-up step: reads TARVIK_PRINTER (a device path, "cups:QUEUE",
// "cups:", "file:PATH" or unset) and chooses the backend once; when unset,
// at the first status query or opening.
[[nodiscard]] PrinterGuard startPrinterUnit();

// The status text of a port; only port 1 exists, any other gives "kein Port".
std::string queryPrinterStatus(int port);

// Opening twice or closing a closed printer does nothing. Failures throw
// FatalError naming the device or queue.
void openPrinter();
void closePrinter();
void printerWrite(std::string_view cp437);
void printerWriteLine(std::string_view cp437);

}  // namespace units
