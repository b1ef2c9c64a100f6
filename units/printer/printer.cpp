// The printer unit's state and its choice of backend. The backend is chosen
// once by startPrinterUnit and dropped by the guard; every call in between
// goes to it. Without a backend the port is missing ("kein Port"). When
// nothing is set, the choice waits for the first status query or opening, so
// that a program that never prints never asks CUPS for a default queue.
#include "units/printer/printer.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "units/printer/printer_backend.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace units {
namespace {

std::unique_ptr<PrinterBackend> gBackend;
bool gLookupPending = false;  // nothing set and no backend looked for yet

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

// The exit step's close cannot throw; its failure goes to standard error.
void finishQuietly() noexcept {
  gLookupPending = false;
  if (!gBackend) return;
  try {
    gBackend->close();
  } catch (const FatalError& e) {
    std::string message = cp437ToUtf8(e.what()) + "\n";
    std::fputs(message.c_str(), stderr);
  }
  gBackend.reset();
}

}  // namespace

std::string printerStatusText(std::uint8_t statusByte) {
  std::string text = (statusByte & 0x80) != 0 ? "on line" : "off line";
  if ((statusByte & 0x20) != 0) text = "paper out";
  if ((statusByte & 0x10) == 0) text += " - Error";
  return text;
}

std::string printerFailure(const std::string& name, const std::string& action, const std::string& reason) {
  return utf8ToCp437("Der Drucker »") + name + utf8ToCp437("« konnte nicht ") + action +
         utf8ToCp437(" werden: ") + reason;
}

PrinterGuard startPrinterUnit() {
  finishQuietly();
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
    if (active_) finishQuietly();
    active_ = std::exchange(other.active_, false);
  }
  return *this;
}

std::string queryPrinterStatus(int port) {
  if (port != 1 || currentBackend() == nullptr) return kNoPort;
  std::optional<std::uint8_t> status = gBackend->statusByte();
  return status ? printerStatusText(*status) : kNoPort;
}

void openPrinter() { backend().open(); }

void closePrinter() {
  if (gBackend) gBackend->close();
}

void printerWrite(std::string_view cp437) { backend().write(cp437); }

void printerWriteLine(std::string_view cp437) {
  std::string line(cp437);
  line += "\r\n";
  backend().write(line);
}

}  // namespace units
