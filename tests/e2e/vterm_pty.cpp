// The pty and libvterm behind VtermPty, and the piped runner. The child is
// always reaped: by waitExit, or killed and reaped by the destructor.
#include "tests/e2e/vterm_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "units/text/cp437.h"

// Runs a program on a pseudo-terminal and keeps a libvterm screen of what it prints, or runs it on
// plain pipes and collects the bytes. The program's output reaches the screen through pump, which
// the waiting methods call, so the screen stands still between waits. outputEnded_ records that no
// more output will come and reaped_ that the child's status was collected; either can happen
// first. Columns and rows count from 1 here, from 0 in libvterm.
extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Inherited values of these would let the caller's shell change a run. The "=" matters: "TERM="
// leaves TERMINFO alone, while the open "TARVIK_" prefix takes out each variable starting with it.
bool droppedVariable(std::string_view entry) {
  return entry.starts_with("TERM=") || entry.starts_with("COLORTERM=") || entry.starts_with("TARVIK_");
}

// The child's environment as "NAME=value" strings.
std::vector<std::string> childEnvironment(const SpawnOptions& options) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!droppedVariable(*e)) env.emplace_back(*e);
  }
  // With an empty term the child gets no TERM at all, as the inherited one is already gone, unless
  // options.env brings one.
  if (!options.term.empty()) env.push_back("TERM=" + options.term);
  for (const auto& [name, value] : options.env) {
    // A named copy, since clang 14 cannot capture a structured binding.
    const std::string prefix = name + "=";
    // Removing the old entry first leaves one value per name, whether it was inherited or came
    // from an earlier pair.
    std::erase_if(env, [&prefix](const std::string& s) { return s.starts_with(prefix); });
    env.push_back(prefix + value);
  }
  return env;
}

// The pointers borrow the strings' buffers, so the strings must stay alive and unchanged until
// execve has run. The closing null is how execve finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Runs in the forked child: never returns.
[[noreturn]] void execChild(const SpawnOptions& options, char** argv, char** envp) {
  // _exit skips the exit handlers and stdio buffers copied from the test process. A failed chdir
  // shows up as status 126 and a failed execve as 127. execve does no PATH search, and a relative
  // argv[0] is resolved after the chdir.
  if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0) _exit(126);
  execve(argv[0], argv, envp);
  _exit(127);
}

// Follows the shell's convention: death by SIGTERM (15) gives 143, the same number as a program
// that catches it and exits with 143 itself.
int decodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Waits for `pid` until `deadline`; kills it when the time is up.
int reapChild(pid_t pid, Clock::time_point deadline) {
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      // Not decodeStatus, which would give 137 for the SIGKILL just sent; -1 marks a timeout.
      return -1;
    }
    std::this_thread::sleep_for(5ms);
  }
  return decodeStatus(status);
}

Colour toColour(const VTermScreen* screen, VTermColor c, bool isDefault) {
  Colour out;
  out.isDefault = isDefault;
  // The index has to be read first, since the conversion below overwrites c with its RGB form.
  if (VTERM_COLOR_IS_INDEXED(&c)) out.index = c.indexed.idx;
  vterm_screen_convert_color_to_rgb(screen, &c);
  out.red = c.rgb.red;
  out.green = c.rgb.green;
  out.blue = c.rgb.blue;
  return out;
}

}  // namespace

VtermPty::VtermPty(const SpawnOptions& options)
    : columns_(options.columns), rows_(options.rows), answersStatusRequests_(options.answersStatusRequests) {
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, options.utf8 ? 1 : 0);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  // Static because libvterm keeps the pointer to this table and does not copy it.
  static const VTermScreenCallbacks callbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = &VtermPty::onTermProp,
      .bell = nullptr,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // Done after the callbacks are set, so that the reset reports the initial cursor properties
  // through onTermProp.
  vterm_screen_reset(screen_, 1);
  // The setup bytes go to the emulator alone, as if an earlier program had printed them before
  // this one started.
  vterm_input_write(vt_, options.setup.data(), options.setup.size());

  // All strings and pointer lists are built before the fork, which leaves the child only chdir and
  // execve to do.
  std::vector<std::string> argvStrings = options.argv;
  std::vector<std::string> envStrings = childEnvironment(options);
  std::vector<char*> argv = pointers(argvStrings);
  std::vector<char*> envp = pointers(envStrings);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns_);
  size.ws_row = static_cast<unsigned short>(rows_);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid_ == 0) execChild(options, argv.data(), envp.data());
  fcntl(master_, F_SETFD, FD_CLOEXEC);  // later children must not hold this pty
}

VtermPty::~VtermPty() {
  // Once reaped, the pid may belong to another process, so it must not be signalled again.
  if (!reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  vterm_free(vt_);
}

int VtermPty::onTermProp(VTermProp prop, VTermValue* value, void* self) {
  auto* pty = static_cast<VtermPty*>(self);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
      pty->cursorVisible_ = value->boolean != 0;
      break;
    case VTERM_PROP_ALTSCREEN:
      pty->altScreen_ = value->boolean != 0;
      break;
    case VTERM_PROP_CURSORSHAPE:
      pty->cursorShape_ = value->number;
      break;
    case VTERM_PROP_CURSORBLINK:
      pty->cursorBlink_ = value->boolean != 0;
      break;
    default:
      break;
  }
  // A zero would tell libvterm that the change is refused, and it would not store the new value.
  return 1;
}

void VtermPty::write(std::string_view bytes) {
  // A pty may take only part of the bytes at once; the loop sends the rest and blocks while the
  // input queue is full.
  while (!bytes.empty()) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error(std::string("write to pty: ") + std::strerror(errno));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Returns how many bytes were taken, 0 when the pty has no room. The descriptor is non-blocking
// just for this one write, and errno is saved before the second fcntl can change it.
std::size_t VtermPty::writeSome(std::string_view bytes) {
  const int flags = fcntl(master_, F_GETFL);
  fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  ssize_t n = ::write(master_, bytes.data(), bytes.size());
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

// Closing the master makes the kernel send SIGHUP to the child as session leader. Setting
// outputEnded_ keeps pump off the closed descriptor and makes waitExit sleep instead of read.
void VtermPty::hangUp() {
  close(master_);
  master_ = -1;
  outputEnded_ = true;
}

void VtermPty::signal(int sig) { kill(pid_, sig); }

void VtermPty::resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  // The kernel sends SIGWINCH to the foreground process group when the size changes. What the
  // program redraws is read by a later pump, when the emulator already has the new size.
  ioctl(master_, TIOCSWINSZ, &size);
  vterm_set_size(vt_, rows, columns);
}

void VtermPty::feed(const char* bytes, std::size_t length) {
  output_.append(bytes, length);
  vterm_input_write(vt_, bytes, length);
  // Answers the emulator owes the program (device reports) go back to it.
  char reply[256];
  while (std::size_t n = vterm_output_read(vt_, reply, sizeof reply)) {
    std::string_view answer(reply, n);
    // Cuts a leading device control string, from ESC P through its ESC \, and still sends what
    // follows, so a cursor report right behind it reaches the program. Without a terminator in
    // this chunk the whole chunk is dropped.
    if (!answersStatusRequests_ && answer.starts_with("\x1bP")) {
      std::size_t end = answer.find("\x1b\\");
      answer.remove_prefix(end == std::string_view::npos ? answer.size() : end + 2);
    }
    write(answer);
  }
}

// True only when bytes were fed to the screen. False can mean a timeout, an interrupted call or
// the end of the output; outputEnded_ tells the last one apart.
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
  // The condition is tested before any reading, so text already on the screen succeeds at once,
  // and again after each pump, so the program's last output still counts.
  while (!pred()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (outputEnded_ || left <= 0ms) {
      return testing::AssertionFailure()
             << "waiting for " << what << (outputEnded_ ? ": the program closed the terminal" : ": timed out")
             << "\n"
             << dump();
    }
    pump(std::min(left, 50ms));
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult VtermPty::waitForText(std::string_view utf8, std::chrono::milliseconds timeout) {
  return waitFor([&] { return screenContains(utf8); }, "\"" + std::string(utf8) + "\"", timeout);
}

testing::AssertionResult VtermPty::waitForTextAt(int column, int row, std::string_view utf8,
                                                 std::chrono::milliseconds timeout) {
  // Code page 437 has one byte per character, so this counts cells where the UTF-8 size would not:
  // "für" is 4 bytes but 3 cells.
  const int length = static_cast<int>(units::utf8ToCp437(utf8).size());
  std::ostringstream what;
  what << '"' << utf8 << "\" at column " << column << " row " << row;
  return waitFor([&] { return textAt(column, row, length) == utf8; }, what.str(), timeout);
}

void VtermPty::drainAfterExit() {
  // The pty keeps what the program wrote last; read it until the end shows.
  for (int i = 0; i < 100 && !outputEnded_; ++i) {
    // A quiet 20 ms ends the drain too, since a surviving grandchild may hold the pty open and the
    // end would not show.
    if (!pump(20ms)) break;
  }
}

int VtermPty::waitExit(std::chrono::milliseconds timeout) {
  if (reaped_) return status_;
  const auto deadline = Clock::now() + timeout;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      reaped_ = true;
      return status_ = -1;
    }
    // Reading has to go on during the wait, as a child blocked on a full pty could not exit. After
    // the end of output pump returns at once, so a sleep keeps the loop from spinning.
    if (outputEnded_)
      std::this_thread::sleep_for(5ms);
    else
      pump(20ms);
  }
  reaped_ = true;
  drainAfterExit();
  return status_ = decodeStatus(status);
}

CellInfo VtermPty::cell(int column, int row) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
  CellInfo out;
  // A cell never written holds no character; the space keeps later text in its column.
  if (c.chars[0] == 0) out.text = " ";
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i)
    units::appendUtf8(out.text, c.chars[i]);
  out.foreground = toColour(screen_, c.fg, VTERM_COLOR_IS_DEFAULT_FG(&c.fg));
  out.background = toColour(screen_, c.bg, VTERM_COLOR_IS_DEFAULT_BG(&c.bg));
  out.bold = c.attrs.bold;
  out.blink = c.attrs.blink;
  out.reverse = c.attrs.reverse;
  return out;
}

std::string VtermPty::textAt(int column, int row, int length) const {
  std::string out;
  // Stops at the right edge: column 79 with length 5 on an 80-column screen yields two cells.
  for (int c = column; c < column + length && c <= columns_; ++c) out += cell(c, row).text;
  return out;
}

std::string VtermPty::rowText(int row) const { return textAt(1, row, columns_); }

std::string VtermPty::rowCp437(int row) const { return units::utf8ToCp437(rowText(row)); }

// Searches row by row, so text wrapped onto the next row is not found.
bool VtermPty::screenContains(std::string_view utf8) const {
  for (int r = 1; r <= rows_; ++r) {
    if (rowText(r).find(utf8) != std::string::npos) return true;
  }
  return false;
}

std::string VtermPty::dump() const {
  std::ostringstream out;
  out << "screen " << columns_ << "x" << rows_ << ", cursor at column " << cursorColumn() << " row "
      << cursorRow() << (cursorVisible_ ? " (visible)" : " (hidden)")
      << (altScreen_ ? ", alternate screen" : ", main screen") << "\n";
  for (int r = 1; r <= rows_; ++r) out << (r < 10 ? " " : "") << r << " |" << rowText(r) << "|\n";
  return out.str();
}

int VtermPty::cursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int VtermPty::cursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

PipedResult runPiped(const SpawnOptions& options, std::chrono::milliseconds timeout) {
  int out[2], err[2];
  // The close-on-exec flag is not copied by dup2, so the program keeps just descriptors 0, 1 and
  // 2.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> argvStrings = options.argv;
  std::vector<std::string> envStrings = childEnvironment(options);
  std::vector<char*> argv = pointers(argvStrings);
  std::vector<char*> envp = pointers(envStrings);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    setsid();  // no controlling terminal: /dev/tty cannot be opened either
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    execChild(options, argv.data(), envp.data());
  }
  // While the parent held a write end, its reads would never see end of file.
  close(out[1]);
  close(err[1]);
  const auto deadline = Clock::now() + timeout;
  PipedResult result;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int openPipes = 2;
  while (openPipes > 0 && Clock::now() < deadline) {
    // Both pipes are watched together, so a child filling one cannot stall while the other is
    // read. The 50 ms limit brings the deadline check round again.
    if (poll(fds, 2, 50) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        // poll skips negative descriptors, and the cleanup below uses the same mark to avoid
        // closing twice.
        fds[i].fd = -1;
        --openPipes;
      }
    }
  }
  for (auto& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  // Shares the deadline with the reading loop: if that used up the time, a child still running is
  // killed and the status is -1, with the output so far kept.
  result.status = reapChild(pid, deadline);
  return result;
}

}  // namespace e2e
