// The pty behind VtermPty, and the piped runner. The child is
// always reaped: by waitExit, or killed and reaped by the destructor.
#include "tests/support/vterm_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "units/text/cp437.h"

extern char** environ;

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

// The child's terminal is the test's, never a multiplexer the tests were
// started in.
bool droppedVariable(std::string_view entry) {
  return entry.starts_with("TERM=") || entry.starts_with("COLORTERM=") || entry.starts_with("TARVIK_") ||
         entry.starts_with("STY=") || entry.starts_with("TMUX=");
}

// The child's environment as "NAME=value" strings.
std::vector<std::string> childEnvironment(const SpawnOptions& options) {
  // Built in order of precedence: the inherited entries that are not dropped, then options.term,
  // then options.env, which replaces an entry of the same name, even TERM.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!droppedVariable(*e)) env.emplace_back(*e);
  }
  if (!options.term.empty()) env.push_back("TERM=" + options.term);
  for (const auto& [name, value] : options.env) {
    // A named copy, since clang 14 cannot capture a structured binding.
    const std::string prefix = name + "=";
    // The prefix ends in "=", so setting LANG removes "LANG=C" but leaves "LANGUAGE=de". Without
    // the removal the child would get the name twice.
    std::erase_if(env, [&prefix](const std::string& s) { return s.starts_with(prefix); });
    env.push_back(prefix + value);
  }
  return env;
}

// The array execve expects, closed by a null pointer. It points into `strings`, which must outlive
// it and stay unchanged.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Runs in the forked child: never returns.
[[noreturn]] void execChild(const SpawnOptions& options, char** argv, char** envp) {
  // The codes follow the shell: 126 for a folder that cannot be entered, 127 for a program that
  // cannot be run. _exit leaves out the exit handlers and buffered output copied from the parent.
  if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0) _exit(126);
  execve(argv[0], argv, envp);
  _exit(127);
}

// A file of `bytes` read from its start, for a child's standard input.
int standardInput(const std::string& bytes) {
  if (bytes.empty()) return open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int fd = memfd_create("stdin", MFD_CLOEXEC);
  // Writing leaves the offset at the end of the file; without the seek back the child would read
  // end of file at once.
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      lseek(fd, 0, SEEK_SET) != 0) {
    throw std::runtime_error("memfd");
  }
  return fd;
}

int decodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by SIGKILL, signal 9, gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Waits for `pid` until `deadline`; kills it when the time is up.
int reapChild(pid_t pid, Clock::time_point deadline) {
  int status = 0;
  // The child is looked at before the clock, so one that has already ended gives its real status
  // even when the deadline has passed.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(5ms);
  }
  return decodeStatus(status);
}

}  // namespace

VtermPty::VtermPty(const SpawnOptions& options)
    : screen_(options.columns, options.rows, options.utf8),
      answersStatusRequests_(options.answersStatusRequests) {
  // Goes straight to the screen and not through feed, so these bytes do not appear in output() and
  // any reply to them is dropped.
  screen_.write(options.setup);
  // The strings and pointer arrays are made before the fork, so that the child allocates nothing
  // before execve.
  std::vector<std::string> argvStrings = options.argv;
  std::vector<std::string> envStrings = childEnvironment(options);
  std::vector<char*> argv = pointers(argvStrings);
  std::vector<char*> envp = pointers(envStrings);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(options.columns);
  size.ws_row = static_cast<unsigned short>(options.rows);
  // The child gets the pty as controlling terminal and as its standard input, output and error,
  // with the size already set when it starts.
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid_ == 0) execChild(options, argv.data(), envp.data());
  fcntl(master_, F_SETFD, FD_CLOEXEC);  // later children must not hold this pty
}

VtermPty::~VtermPty() {
  // Once reaped, the pid may belong to another process and must not be signalled.
  if (!reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void VtermPty::write(std::string_view bytes) {
  while (!bytes.empty()) {
    // The pty may take only part of the bytes; the loop goes on with the rest and blocks while the
    // pty is full.
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error(std::string("write to pty: ") + std::strerror(errno));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::size_t VtermPty::writeSome(std::string_view bytes) {
  const int flags = fcntl(master_, F_GETFL);
  fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  ssize_t n = ::write(master_, bytes.data(), bytes.size());
  // Saved because the fcntl that restores the flags may overwrite errno.
  const int err = errno;
  fcntl(master_, F_SETFL, flags);
  if (n < 0 && (err == EAGAIN || err == EINTR)) return 0;
  if (n < 0) throw std::runtime_error(std::string("write to pty: ") + std::strerror(err));
  return static_cast<std::size_t>(n);
}

std::size_t VtermPty::unreadInput() const {
  // The slave side is opened only for the look: held open, it would keep the
  // pty from reporting the program's end.
  const char* name = ptsname(master_);
  int slave = name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (slave < 0) return 0;
  int queued = 0;
  if (ioctl(slave, FIONREAD, &queued) != 0) queued = 0;
  close(slave);
  return static_cast<std::size_t>(queued);
}

void VtermPty::signalForeground(int sig) {
  const pid_t group = tcgetpgrp(master_);
  // A negative pid addresses a whole process group. Group 0 has to be refused first, since kill
  // would then signal the test's own group.
  if (group <= 0 || kill(-group, sig) != 0)
    throw std::runtime_error(std::string("signal to the foreground: ") + std::strerror(errno));
}

termios VtermPty::lineSettings() const {
  termios settings{};
  if (tcgetattr(master_, &settings) != 0)
    throw std::runtime_error(std::string("tcgetattr: ") + std::strerror(errno));
  return settings;
}

void VtermPty::hangUp() {
  close(master_);
  master_ = -1;
  // From here pump returns at once without touching the closed descriptor, and waitFor fails as
  // soon as its condition does not hold.
  outputEnded_ = true;
}

void VtermPty::signal(int sig) { kill(pid_, sig); }

void VtermPty::resize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &size);
  // Output the program writes in answer to the new size is read only by a later pump, when the
  // screen already has that size.
  screen_.resize(columns, rows);
}

void VtermPty::feed(const char* bytes, std::size_t length) {
  output_.append(bytes, length);
  // Answers the emulator owes the program (device reports) go back to it,
  // a status report only where the terminal is to answer one.
  std::string replies = screen_.write({bytes, length});
  if (!answersStatusRequests_) {
    // Cuts each reply from ESC P through its terminator ESC \, whose two bytes are the 2 in the
    // length. A reply without a terminator is cut to the end; others, such as a cursor position,
    // stay.
    for (std::size_t at; (at = replies.find("\x1bP")) != std::string::npos;) {
      std::size_t end = replies.find("\x1b\\", at);
      replies.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
    }
  }
  if (!replies.empty()) write(replies);
}

// Does at most one read. False can mean silence, an interrupted call or the end of output; only
// outputEnded_ tells the end apart.
bool VtermPty::pump(std::chrono::milliseconds timeout) {
  if (outputEnded_) return false;
  pollfd p{master_, POLLIN, 0};
  int ready = poll(&p, 1, static_cast<int>(timeout.count()));
  if (ready <= 0) return false;
  char buffer[65536];
  ssize_t n = read(master_, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return false;
  if (n <= 0) {  // EIO: every holder of the pty's other side has closed it
    outputEnded_ = true;
    return false;
  }
  feed(buffer, static_cast<std::size_t>(n));
  return true;
}

testing::AssertionResult VtermPty::waitFor(const std::function<bool()>& pred, std::string_view what,
                                           std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // The condition is tested before the clock and again after each pump, so a state already reached
  // passes even with a zero timeout, and the last bytes before the end still count.
  while (!pred()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (outputEnded_ || left <= 0ms) {
      return testing::AssertionFailure()
             << "waiting for " << what << (outputEnded_ ? ": the program closed the terminal" : ": timed out")
             << "\n"
             << dump();
    }
    // The 50 ms cap has the condition tested again even when no output arrives, for one that
    // depends on something other than the screen.
    pump(std::min(left, 50ms));
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult VtermPty::waitForText(std::string_view utf8, std::chrono::milliseconds timeout) {
  return waitFor([&] { return screenContains(utf8); }, "\"" + std::string(utf8) + "\"", timeout);
}

testing::AssertionResult VtermPty::waitForTextAt(int column, int row, std::string_view utf8,
                                                 std::chrono::milliseconds timeout) {
  // CP437 has one byte for each character, so this counts cells; the UTF-8 size would be too long,
  // as "é" takes two bytes but one cell.
  const int length = static_cast<int>(units::utf8ToCp437(utf8).size());
  std::ostringstream what;
  what << '"' << utf8 << "\" at column " << column << " row " << row;
  return waitFor([&] { return textAt(column, row, length) == utf8; }, what.str(), timeout);
}

void VtermPty::drainAfterExit() {
  // The pty keeps what the program wrote last; read it until the end shows.
  for (int i = 0; i < 100 && !outputEnded_; ++i) {
    if (!pump(20ms)) break;
  }
}

int VtermPty::waitExit(std::chrono::milliseconds timeout) {
  if (reaped_) return status_;
  const auto deadline = Clock::now() + timeout;
  int status = 0;
  // Output is pumped while waiting, because a program blocked on a full pty would never exit. A
  // later call returns the stored status.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      reaped_ = true;
      return status_ = -1;
    }
    // pump returns immediately once output has ended, so without the sleep this loop would spin.
    if (outputEnded_)
      std::this_thread::sleep_for(5ms);
    else
      pump(20ms);
  }
  reaped_ = true;
  drainAfterExit();
  return status_ = decodeStatus(status);
}

std::string VtermPty::rowCp437(int row) const { return units::utf8ToCp437(rowText(row)); }

PipedResult runPiped(const SpawnOptions& options, std::chrono::milliseconds timeout) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> argvStrings = options.argv;
  std::vector<std::string> envStrings = childEnvironment(options);
  std::vector<char*> argv = pointers(argvStrings);
  std::vector<char*> envp = pointers(envStrings);
  const int input = standardInput(options.input);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    setsid();  // no controlling terminal: /dev/tty cannot be opened either
    // The copies made by dup2 do not inherit close-on-exec, so descriptors 0, 1 and 2 survive
    // execve while the originals close.
    dup2(input, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    execChild(options, argv.data(), envp.data());
  }
  close(input);
  // While the parent held a write end, reading that pipe would never report its end and the loop
  // would run to the deadline.
  close(out[1]);
  close(err[1]);
  const auto deadline = Clock::now() + timeout;
  PipedResult result;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int openPipes = 2;
  while (openPipes > 0 && Clock::now() < deadline) {
    // Both pipes are watched together, so the child cannot block on a full one while the parent
    // waits for the other. The 50 ms limit brings the deadline check round.
    if (poll(fds, 2, 50) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        // poll skips a negative descriptor, so the pipe still open can be watched with the same
        // array.
        fds[i].fd = -1;
        --openPipes;
      }
    }
  }
  for (auto& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  // The same deadline covers reading and exiting: a child that closes its outputs early has only
  // the remaining time to end.
  result.status = reapChild(pid, deadline);
  return result;
}

}  // namespace test_support
