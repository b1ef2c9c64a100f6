// The only evaluator file that touches the terminal; what it is sent (colours,
// glyphs) the terminal-capabilities unit decides, as for the logger. The signal handlers only
// note the signal; reads and writes see EINTR (no SA_RESTART) and turn the
// note into ProgramExit, whose unwinding runs the guards.
#include "evaluator/line_console.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "units/console/terminal_caps.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace evaluator {
namespace {

volatile sig_atomic_t gSignal = 0;

// Enough UTF-8 for any name that is kept; the rest of a long line is skipped.
constexpr std::size_t kMaxLineBytes = 1024;

constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void noteSignal(int signal) { gSignal = signal; }

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) {
      LineConsole::interruptionPoint();
      continue;
    }
    if (n <= 0) {
      throw units::FatalError(units::utf8ToCp437("Die Standardausgabe konnte nicht geschrieben werden: ") +
                              units::systemReason(n < 0 ? errno : EIO));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// One byte of input; nothing at its end.
std::optional<char> readByte(int fd) {
  char c = 0;
  for (;;) {
    ssize_t n = ::read(fd, &c, 1);
    if (n == 1) return c;
    if (n == 0) return std::nullopt;
    if (errno != EINTR) {
      throw units::FatalError(units::utf8ToCp437("Die Standardeingabe konnte nicht gelesen werden: ") +
                              units::systemReason(errno));
    }
    LineConsole::interruptionPoint();
  }
}

// Non-canonical, no echo, for one key; the destructor puts the settings back.
class RawKeyMode {
 public:
  explicit RawKeyMode(int fd) : fd_(fd), active_(::tcgetattr(fd, &saved_) == 0) {
    if (!active_) return;
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));  // ISIG stays: Ctrl+C still ends
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(fd_, TCSANOW, &raw);
  }
  ~RawKeyMode() {
    if (!active_) return;
    // The rest of a key's sequence (an arrow key) would reach the shell.
    ::tcflush(fd_, TCIFLUSH);
    ::tcsetattr(fd_, TCSANOW, &saved_);
  }
  RawKeyMode(const RawKeyMode&) = delete;
  RawKeyMode& operator=(const RawKeyMode&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_;
};

}  // namespace

LineConsole::LineConsole(int inputFd, int outputFd)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      inputIsTerminal_(::isatty(inputFd) == 1),
      outputIsTerminal_(::isatty(outputFd) == 1),
      colours_(units::terminalCapsFor(units::currentTerminalEnvironment()).colours) {
  gSignal = 0;
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting read returns with EINTR
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &action, &previous_[i]);
}

LineConsole::~LineConsole() {
  if (coloured_) {
    static constexpr std::string_view kReset = "\x1b[0m";
    [[maybe_unused]] ssize_t n = ::write(outputFd_, kReset.data(), kReset.size());
  }
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &previous_[i], nullptr);
}

void LineConsole::interruptionPoint() {
  int signal = gSignal;
  if (signal == 0) return;
  gSignal = 0;
  throw units::ProgramExit{signal == SIGINT ? 0 : 128 + signal};
}

void LineConsole::clearScreen() {
  if (outputIsTerminal_) writeAll(outputFd_, "\x1b[H\x1b[2J");
}

void LineConsole::setTextColour(units::DosColour colour) {
  if (!outputIsTerminal_) return;
  std::string sgr = units::sgrForTextColour(static_cast<int>(colour), colours_);
  if (sgr.empty()) return;
  writeAll(outputFd_, sgr);
  coloured_ = true;
}

void LineConsole::write(std::string_view cp437) {
  interruptionPoint();
  writeAll(outputFd_, units::terminalText(cp437));
}

void LineConsole::writeLine(std::string_view cp437) {
  interruptionPoint();
  writeAll(outputFd_, units::terminalText(cp437) + "\n");
}

std::string LineConsole::readLine(std::size_t maxLength) {
  std::string utf8;
  while (std::optional<char> c = readByte(inputFd_)) {
    if (*c == '\n') break;
    if (utf8.size() < kMaxLineBytes) utf8 += *c;
  }
  if (!utf8.empty() && utf8.back() == '\r') utf8.pop_back();
  return units::utf8ToCp437(utf8).substr(0, maxLength);
}

std::optional<char> LineConsole::readKey() {
  interruptionPoint();
  if (!inputIsTerminal_) return readByte(inputFd_);
  RawKeyMode raw(inputFd_);
  return readByte(inputFd_);
}

}  // namespace evaluator
