// The only evaluator file that touches the terminal; what it is sent (colours,
// glyphs, the character-set probe) the terminal-capabilities unit decides, as
// for the logger. The signal handlers only
// note the signal; reads and writes see EINTR (no SA_RESTART) and turn the
// note into ProgramExit, whose unwinding runs the guards.
#include "evaluator/line_console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "evaluator/messages.h"
#include "units/console/terminal_caps.h"
#include "units/text/fatal_error.h"

namespace evaluator {
namespace {

volatile sig_atomic_t gSignal = 0;

// Enough UTF-8 for any name that is kept; the rest of a long line is skipped.
constexpr std::size_t kMaxLineBytes = 1024;

constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

// The terminal's answer to the character-set probe is awaited this long.
constexpr auto kProbeWait = std::chrono::milliseconds(250);

extern "C" void noteSignal(int signal) { gSignal = signal; }

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) {
      LineConsole::interruptionPoint();
      continue;
    }
    if (n <= 0) {
      throw units::FatalError(units::msgCp437(kOutputFailed, units::systemReason(n < 0 ? errno : EIO)));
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
      throw units::FatalError(units::msgCp437(kInputFailed, units::systemReason(errno)));
    }
    LineConsole::interruptionPoint();
  }
}

// Non-canonical, no echo, for one key or the probe's answer; the destructor
// puts the settings back (and, after a key, drops the rest of its sequence).
class RawKeyMode {
 public:
  explicit RawKeyMode(int fd, bool dropRest = true)
      : fd_(fd), dropRest_(dropRest), active_(::tcgetattr(fd, &saved_) == 0) {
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
    if (dropRest_) ::tcflush(fd_, TCIFLUSH);
    ::tcsetattr(fd_, TCSANOW, &saved_);
  }
  RawKeyMode(const RawKeyMode&) = delete;
  RawKeyMode& operator=(const RawKeyMode&) = delete;

 private:
  int fd_;
  bool dropRest_;
  termios saved_{};
  bool active_;
};

}  // namespace

LineConsole::LineConsole(int inputFd, int outputFd)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      inputIsTerminal_(::isatty(inputFd) == 1),
      outputIsTerminal_(::isatty(outputFd) == 1) {
  const units::TerminalCaps caps = units::terminalCapsFor(units::currentTerminalEnvironment());
  placesCursor_ = outputIsTerminal_ && caps.placesCursor;
  utf8_ = !outputIsTerminal_ || caps.utf8;
  // Only a terminal that is both ends and takes escape sequences is asked.
  probed_ = !placesCursor_ || !inputIsTerminal_;
  colours_ = placesCursor_ ? caps.colours : units::ColourMode::None;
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
  if (!placesCursor_) return;
  writeAll(outputFd_, "\x1b[H\x1b[2J");
  probeCharacterSet();
}

// On the cleared screen the probe's character at the top left, then a cursor
// position report: a UTF-8 terminal moves one column, an 8-bit one two. The
// character is erased at once; keys typed meanwhile are kept for the reads.
void LineConsole::probeCharacterSet() {
  if (probed_) return;
  probed_ = true;
  RawKeyMode raw(inputFd_, false);
  writeAll(outputFd_, units::kUtf8Probe);
  const auto deadline = std::chrono::steady_clock::now() + kProbeWait;
  std::string got;
  for (;;) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd in{inputFd_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&in, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[64];
    ssize_t n = ::read(inputFd_, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
    if (units::probeAnswers(got).complete) break;
  }
  writeAll(outputFd_, "\x1b[H\x1b[K");
  units::ProbeAnswers answers = units::probeAnswers(got);
  if (answers.utf8) utf8_ = *answers.utf8;
  typedAhead_ = answers.rest;
}

void LineConsole::setTextColour(units::DosColour colour) {
  if (!placesCursor_) return;
  std::string sgr = units::sgrForTextColour(static_cast<int>(colour), colours_);
  if (sgr.empty()) return;
  writeAll(outputFd_, sgr);
  coloured_ = true;
}

void LineConsole::write(std::string_view cp437) {
  interruptionPoint();
  writeAll(outputFd_, utf8_ ? units::terminalText(cp437) : units::latin1TerminalText(cp437));
}

void LineConsole::writeLine(std::string_view cp437) {
  interruptionPoint();
  writeAll(outputFd_, (utf8_ ? units::terminalText(cp437) : units::latin1TerminalText(cp437)) + "\n");
}

std::optional<char> LineConsole::nextByte() {
  if (!typedAhead_.empty()) {
    char c = typedAhead_.front();
    typedAhead_.erase(0, 1);
    return c;
  }
  return readByte(inputFd_);
}

// Typed on an 8-bit terminal the bytes are Latin-1, on a UTF-8 one UTF-8;
// piped in, they are taken as they come.
units::NameBytes LineConsole::inputBytes() const {
  if (!inputIsTerminal_) return units::NameBytes::AsGiven;
  return utf8_ ? units::NameBytes::Utf8 : units::NameBytes::Latin1;
}

std::string LineConsole::readLine() {
  std::string bytes;
  while (std::optional<char> c = nextByte()) {
    if (*c == '\n') break;
    if (bytes.size() < kMaxLineBytes) bytes += *c;
  }
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  return bytes;
}

std::optional<char> LineConsole::askKey(std::string_view prompt) {
  interruptionPoint();
  if (!typedAhead_.empty() || !inputIsTerminal_) {
    write(prompt);
    return nextByte();
  }
  RawKeyMode raw(inputFd_);
  write(prompt);
  return readByte(inputFd_);
}

}  // namespace evaluator
