#include "units/console/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <stdexcept>

#include "units/console/console_messages.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"
#include "units/text/messages.h"

namespace units {
namespace {

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;

// Alternate screen, autowrap off (the last cell must not scroll), SGR reset, clear.
constexpr std::string_view kEnter = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[H\x1b[2J";
// The same without the change to the alternate screen, which is entered once
// a time the shell had the terminal: entered again it would save the form's
// cursor as the shell's.
constexpr std::string_view kEnterAgain = kEnter.substr(std::string_view("\x1b[?1049h").size());
static_assert(kEnter.starts_with("\x1b[?1049h"));
// xterm sends Alt and Meta with a key as Esc and the key (other terminals do
// so anyway), so that an Alt key is the DOS extended key and not a Latin-1
// letter; the modes as found are saved first and put back on the way out.
constexpr std::string_view kAltAsEsc = "\x1b[?1036;1039s\x1b[?1036;1039h";
constexpr std::string_view kAltBack = "\x1b[?1036;1039r";
// A light grey cursor shows on the screen's black where the terminal's own
// (its default foreground, black on a white terminal) would not. At the end
// the colour found is set again (urxvt) and the terminal's own is put back.
constexpr std::string_view kCursorColour = "\x1b]12;#aaaaaa\x1b\\";
constexpr std::string_view kCursorColourBack = "\x1b]112\x1b\\";
// SGR reset, autowrap on, cursor visible; then its style as the terminal
// reported it, and the main screen.
constexpr std::string_view kLeave = "\x1b[0m\x1b[?7h\x1b[?25h";
constexpr std::string_view kLeaveScreen = "\x1b[?1049l";
constexpr std::string_view kAsciiSet = "\x1b(B";
// The probe's character is taken away at once, answered or not: where the
// screen's clearing moves it into the scroll-back (GNU screen), none is there.
constexpr std::string_view kProbeErase = "\x1b[H\x1b[2K";
// The terminal's answers to the start-up probe are awaited this long; a
// slower answer is still taken out of the input for a while after.
constexpr auto kProbeWait = std::chrono::milliseconds(100);
constexpr auto kLateProbeWait = std::chrono::seconds(3);
// Where the alternate screen may not exist the form would stay behind the way
// out: the screen is left cleared in the default colours, the cursor at the
// top left. Erased from the second row down and then the first, not cleared
// as a whole (ED 2, or ED 0 from the top left), which GNU screen moves into
// its scroll-back.
constexpr std::string_view kClearAfterLeave = "\x1b[2H\x1b[J\x1b[H\x1b[2K";

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGWINCH, SIGTSTP, SIGCONT};

// Set by the handlers, read by the waits. A handler may run on any thread of
// the program, so it also writes a byte into a pipe the main thread polls.
volatile std::sig_atomic_t gExitSignal = 0;
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gStopRequested = 0;
volatile std::sig_atomic_t gContinued = 0;
int gWakeWrite = -1;

extern "C" void onSignal(int sig) {
  int savedErrno = errno;
  if (sig == SIGWINCH) {
    gResized = 1;
  } else if (sig == SIGTSTP) {
    gStopRequested = 1;
  } else if (sig == SIGCONT) {
    gContinued = 1;
  } else {
    gExitSignal = sig;
  }
  if (gWakeWrite >= 0 && ::write(gWakeWrite, "", 1) < 0) {
    // a full pipe already wakes the poll
  }
  errno = savedErrno;
}

// Why TERM does not do: it names a terminal that cannot place the cursor, or none.
FatalError cursorError() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return FatalError(msgCp437(kTermNotSet));
  return FatalError(msgCp437(kTermCannotPlaceCursor, utf8ToCp437(term)));
}

// For the way out: errors are ignored, there is nobody left to tell.
void writeQuietly(std::string_view rest) {
  while (!rest.empty()) {
    ssize_t n = ::write(kOut, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

FatalError terminalError(const char* message, int err) {
  return FatalError(msgCp437(message, systemReason(err)));
}

}  // namespace

struct TerminalBackend::Saved {
  termios settings{};
  struct sigaction actions[std::size(kSignals)]{};
  bool actionsInstalled = false;
  bool rawMode = false;
  int wakeRead = -1;
  int wakeWrite = -1;
};

std::unique_ptr<TerminalBackend> TerminalBackend::open() {
  if (::isatty(kIn) != 1 || ::isatty(kOut) != 1) throw FatalError(msgCp437(kNoTerminal));
  TerminalCaps caps = terminalCapsFor(currentTerminalEnvironment());
  if (!caps.placesCursor) throw cursorError();
  if (gWakeWrite >= 0) throw std::logic_error("TerminalBackend opened twice");
  auto saved = std::make_unique<Saved>();
  if (::tcgetattr(kIn, &saved->settings) != 0) throw terminalError(kTerminalSettingsUnread, errno);
  return std::unique_ptr<TerminalBackend>(new TerminalBackend(std::move(saved), caps));
}

TerminalBackend::TerminalBackend(std::unique_ptr<Saved> saved, const TerminalCaps& caps)
    : saved_(std::move(saved)), caps_(caps), renderer_(caps) {
  // No cursor style until the terminal has said its own.
  renderer_.setCursorStyle(false);
  decoder_.setLatin1(!caps_.utf8);
  try {
    enter();
  } catch (...) {
    restore();
    throw;
  }
}

TerminalBackend::~TerminalBackend() { restore(); }

void TerminalBackend::enter() {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) throw terminalError(kNoSignalChannel, errno);
  saved_->wakeRead = pipeFds[0];
  saved_->wakeWrite = gWakeWrite = pipeFds[1];
  gExitSignal = 0;
  gResized = 0;
  gStopRequested = 0;
  gContinued = 0;

  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait must wake up and look at the flags
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    ::sigaction(kSignals[i], &action, &saved_->actions[i]);
  saved_->actionsInstalled = true;

  if (!setRawMode()) throw terminalError(kTerminalCannotBeSetUp, errno);
  const std::string entering = enterBytes(true);
  writeAll(entering);
  probe();
  readSize();
}

bool TerminalBackend::setRawMode() {
  termios raw = saved_->settings;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | INPCK | PARMRK);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(kIn, TCSADRAIN, &raw) != 0) return false;
  saved_->rawMode = true;
  return true;
}

// With `askCursorColour` the terminal is asked for its cursor's colour before
// the logger's is set (the answer comes with the probe's).
std::string TerminalBackend::enterBytes(bool askCursorColour) const {
  std::string bytes(kEnter);
  if (!caps_.linuxConsole && !caps_.multiplexer) bytes += kAltAsEsc;
  if (setsCursorColour()) {
    if (askCursorColour) bytes += kCursorColourQuery;
    bytes += kCursorColour;
  }
  return bytes;
}

bool TerminalBackend::setsCursorColour() const {
  return caps_.cursorColour && caps_.colours != ColourMode::None;
}

std::string TerminalBackend::leaveBytes() const {
  std::string bytes(kLeave);
  if (!caps_.utf8) bytes += kAsciiSet;
  bytes += cursorStyle_;  // nothing where the terminal did not say
  if (setsCursorColour()) bytes += cursorColour_ + std::string(kCursorColourBack);
  if (!caps_.linuxConsole && !caps_.multiplexer) bytes += kAltBack;
  bytes += kLeaveScreen;
  if (!caps_.alternateScreen) bytes += kClearAfterLeave;
  return bytes;
}

// Asks the terminal for its cursor style and whether it takes UTF-8, and waits
// a moment for the answers; keys typed meanwhile are kept.
void TerminalBackend::probe() {
  std::string query;
  if (!caps_.linuxConsole) query += kCursorStyleQuery;  // the console would print it
  query += kUtf8Probe;
  query += kProbeErase;
  writeAll(query);
  probePending_ = true;
  probeUntil_ = Clock::now() + kLateProbeWait;
  const Clock::time_point deadline = Clock::now() + kProbeWait;
  std::string got;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd in{kIn, POLLIN, 0};
    if (left <= 0 || ::poll(&in, 1, static_cast<int>(left)) <= 0) break;
    char buffer[256];
    ssize_t n = ::read(kIn, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
    if (probeAnswers(got).complete) break;
  }
  takeProbeAnswers(got, early_);
}

// Takes the probe's answers out of `bytes`; the rest are keys.
void TerminalBackend::takeProbeAnswers(std::string_view bytes, std::deque<Key>& keys) {
  ProbeAnswers answers = probeAnswers(bytes);
  // urxvt does not take OSC 112: the colour found is set back before it.
  if (answers.cursorColour) cursorColour_ = "\x1b]12;" + *answers.cursorColour + "\x1b\\";
  if (answers.cursorStyle) {
    cursorStyle_ = cursorStyleSequence(*answers.cursorStyle);
    renderer_.setCursorStyle(true);
  }
  if (answers.complete) {
    probePending_ = false;
    if (*answers.utf8 != caps_.utf8) {
      caps_.utf8 = *answers.utf8;
      renderer_ = TerminalRenderer(caps_);
      renderer_.setCursorStyle(!cursorStyle_.empty());
      decoder_.setLatin1(!caps_.utf8);
      readSize();
      if (haveScreen_) present(last_);
    }
  }
  take(decoder_.read(answers.rest), keys);
}

// Puts everything back as found; each step only if it was taken, errors ignored
// (there is nobody left to tell).
void TerminalBackend::restore() noexcept {
  if (saved_->rawMode) {
    try {
      const std::string leaving = leaveBytes();
      writeQuietly(leaving);
    } catch (...) {
      // no memory for the bytes: the settings below still go back
    }
    ::tcsetattr(kIn, TCSADRAIN, &saved_->settings);
    // Late answers and keys typed during the way out are not the shell's.
    ::tcflush(kIn, TCIFLUSH);
    saved_->rawMode = false;
  }
  if (saved_->actionsInstalled) {
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
      ::sigaction(kSignals[i], &saved_->actions[i], nullptr);
    saved_->actionsInstalled = false;
  }
  gWakeWrite = -1;
  for (int* fd : {&saved_->wakeRead, &saved_->wakeWrite}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

// Ctrl+Z of a shell (SIGTSTP): the terminal goes back to the shell as it was
// found, then the program stops as the signal would stop it.
void TerminalBackend::stop() {
  gStopRequested = 0;
  const std::string leaving = leaveBytes();
  writeAll(leaving);
  ::tcsetattr(kIn, TCSADRAIN, &saved_->settings);
  saved_->rawMode = false;  // an end while stopped has nothing to put back
  struct sigaction stopDefault {};
  stopDefault.sa_handler = SIG_DFL;
  sigemptyset(&stopDefault.sa_mask);
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &stopDefault, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ::pthread_sigmask(SIG_UNBLOCK, &tstp, nullptr);
  ::raise(SIGTSTP);  // here the program waits for SIGCONT
  ::sigaction(SIGTSTP, &ours, nullptr);
  gContinued = 1;
}

// `fg` (SIGCONT), after our own stop or a SIGSTOP from outside: the shell has
// had the terminal, so its modes and the whole screen are set again. Only
// after our own stop was the terminal given back, and only then is it entered
// again: after a SIGSTOP, or a SIGCONT whose handler ran late on another
// thread, the alternate screen and the saved modes are still the ones of the
// start, and the shell's cursor is still the one saved then.
void TerminalBackend::resume() {
  gContinued = 0;
  const bool givenBack = !saved_->rawMode;
  // The settings may have changed meanwhile (stty): they are the ones to put back.
  termios now{};
  if (::tcgetattr(kIn, &now) == 0 && (now.c_lflag & ICANON) != 0) saved_->settings = now;
  // A terminal that went away meanwhile is a hang-up.
  if (!setRawMode()) throw ProgramExit{128 + SIGHUP};
  const std::string entering = givenBack ? enterBytes(false) : std::string(kEnterAgain);
  writeAll(entering);
  readSize();
  renderer_.invalidate();
  if (haveScreen_) present(last_);
}

void TerminalBackend::readSize() {
  winsize ws{};
  if (::ioctl(kOut, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    renderer_.resize(ws.ws_col, ws.ws_row);
  } else {
    renderer_.resize(kColumns, kRows);
  }
}

// Ends the program after SIGTERM, SIGHUP or SIGINT; repaints after SIGWINCH;
// stops after SIGTSTP and comes back after SIGCONT.
void TerminalBackend::checkSignals() {
  char drain[64];
  while (::read(saved_->wakeRead, drain, sizeof drain) > 0) {
  }
  if (gExitSignal != 0) throw ProgramExit{128 + gExitSignal};
  if (gStopRequested != 0) stop();
  if (gExitSignal != 0) throw ProgramExit{128 + gExitSignal};  // came while stopped
  if (gContinued != 0) resume();
  if (gResized != 0) {
    gResized = 0;
    readSize();
    if (haveScreen_) present(last_);
  }
}

void TerminalBackend::present(const Screen& screen) {
  if (&screen != &last_) last_ = screen;
  haveScreen_ = true;
  std::string out = renderer_.render(screen);
  if (!out.empty()) writeAll(out);
}

int TerminalBackend::msSinceDecoderCall() const {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - decoderCall_).count());
}

// Tells the decoder the whole milliseconds that passed without input.
void TerminalBackend::passTime(std::deque<Key>& keys) {
  int ms = msSinceDecoderCall();
  decoderCall_ += std::chrono::milliseconds(ms);
  take(decoder_.idle(ms), keys);
}

// While the notice hides the screen, keys typed blind are not taken: they are
// dropped with the bell. Ctrl+C still ends the program.
void TerminalBackend::take(const std::vector<Key>& decoded, std::deque<Key>& keys) {
  bool dropped = false;
  for (const Key& k : decoded) {
    if (renderer_.tooSmall() && k.kind != Key::Kind::Break) {
      dropped = true;
    } else {
      keys.push_back(k);
    }
  }
  if (dropped) bell();
}

// Reads what is there; false when the terminal has gone (hang-up). The
// buffer takes all the input the kernel keeps for a terminal (4 KiB), so that
// a read of ours never splits what came in one go: an Esc and a key in one
// read are Alt.
bool TerminalBackend::readInput(std::deque<Key>& keys) {
  char buffer[4096];
  ssize_t n = ::read(kIn, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) return false;
  // The time since the last key counts for "Esc, then F10". Within a pending
  // sequence only a timeout of the poll passes time: bytes the program reads
  // late are no pause of the terminal's.
  if (decoder_.timeoutLeft() < 0) passTime(keys);
  const std::string_view bytes(buffer, static_cast<std::size_t>(n));
  if (probePending_ && Clock::now() < probeUntil_) {
    // A slow terminal's answers still come: they must not count as keys.
    takeProbeAnswers(bytes, keys);
  } else {
    take(decoder_.read(bytes), keys);
  }
  decoderCall_ = Clock::now();
  return true;
}

void TerminalBackend::waitForKeys(int timeoutMs, std::deque<Key>& keys) {
  const Clock::time_point start = Clock::now();
  const std::size_t before = keys.size();
  while (!early_.empty()) {
    keys.push_back(early_.front());
    early_.pop_front();
  }
  if (keys.size() > before) return;
  auto msLeft = [&] {
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return timeoutMs < 0 ? -1 : static_cast<int>(std::max<long long>(timeoutMs - spent, 0));
  };
  for (;;) {
    checkSignals();
    int wait = msLeft();
    if (int pending = decoder_.timeoutLeft(); pending >= 0) {
      // An Esc or a sequence waits for its timeout: wake up then to resolve it.
      pending = std::max(pending - msSinceDecoderCall(), 0);
      wait = wait < 0 ? pending : std::min(wait, pending);
    }
    pollfd fds[2] = {{kIn, POLLIN, 0}, {saved_->wakeRead, POLLIN, 0}};
    int n = ::poll(fds, 2, wait);
    if (n < 0 && errno != EINTR) throw terminalError(kTerminalWaitFailed, errno);
    if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      if (!readInput(keys)) throw ProgramExit{128 + SIGHUP};
    } else {
      passTime(keys);
    }
    if (keys.size() > before || msLeft() == 0) return;
  }
}

void TerminalBackend::takeTypedKeys(std::deque<Key>& keys) {
  while (!early_.empty()) {
    keys.push_back(early_.front());
    early_.pop_front();
  }
  // Bounded: a terminal that is fed without end must not hold the end off.
  constexpr int kMaxReads = 64;
  try {
    for (int i = 0; i < kMaxReads; ++i) {
      pollfd in{kIn, POLLIN, 0};
      if (::poll(&in, 1, 0) <= 0 || (in.revents & POLLIN) == 0 || !readInput(keys)) return;
    }
  } catch (const ProgramExit&) {
    // the bell for keys dropped on a terminal that has gone
  } catch (const FatalError&) {
    // the same on a terminal that fails otherwise
  }
}

LocalTime TerminalBackend::now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// Waits out `ms` on the steady clock. What the terminal sends meanwhile is
// read as it comes, each read on its own, and its keys wait for the next
// waitForKeys: typed during a signal, an Esc and the key after it are two keys.
void TerminalBackend::sleepMs(int ms) {
  checkSignals();
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
  for (Clock::time_point now = Clock::now(); now < until; now = Clock::now()) {
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(until - now).count();
    const timespec left{static_cast<std::time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    // Outside raw mode (stopped, or on the way out) the input is the shell's.
    pollfd fds[2] = {{saved_->rawMode ? kIn : -1, POLLIN, 0}, {saved_->wakeRead, POLLIN, 0}};
    const int n = ::ppoll(fds, 2, &left, nullptr);
    if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !readInput(early_))
      throw ProgramExit{128 + SIGHUP};
    checkSignals();
  }
}

void TerminalBackend::bellTone(int hz) {
  if (!caps_.linuxConsole) return;
  const std::string bytes = linuxBellTone(hz);
  writeAll(bytes);
}

void TerminalBackend::writeAll(std::string_view bytes) {
  std::lock_guard lock(writing_);
  while (!bytes.empty()) {
    ssize_t n = ::write(kOut, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd out{kOut, POLLOUT, 0};
      ::poll(&out, 1, 100);
      continue;
    }
    // The terminal has gone (its SIGHUP may be on the way): a hang-up, not a fault.
    if (n < 0 && errno == EIO) throw ProgramExit{128 + SIGHUP};
    if (n < 0) throw terminalError(kTerminalOutputFailed, errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace units
