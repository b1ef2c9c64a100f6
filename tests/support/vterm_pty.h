// A program under a real terminal emulator for end-to-end tests: the program
// runs on a pty, everything it writes goes through libvterm's parser into a
// screen of cells, and tests read that screen back and type keys as xterm sends
// them. Positions are (column, row) of the terminal screen, counted from 1.
// The screen is a VtermScreen; this adds the pty and the program on it.
// All output is read only inside pump(), waitFor() and waitExit(), so the
// screen never changes while a test looks at it.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/vterm_screen.h"

namespace test_support {

using namespace std::chrono_literals;

// Keys as an xterm sends them.
namespace keys {
inline constexpr std::string_view kF1 = "\x1bOP";
inline constexpr std::string_view kF5 = "\x1b[15~";
inline constexpr std::string_view kF10 = "\x1b[21~";
inline constexpr std::string_view kAltF10 = "\x1b[21;3~";
inline constexpr std::string_view kEscF10 = "\x1b\x1b[21~";  // Meta sent as Esc
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kBackspace = "\x7f";
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kCtrlC = "\x03";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kDel = "\x1b[3~";
}  // namespace keys

inline constexpr auto kDefaultTimeout = 5000ms;

// Variables set in a child on top of this process's environment.
using Env = std::vector<std::pair<std::string, std::string>>;

struct SpawnOptions {
  std::vector<std::string> argv;  // argv[0] is the program path
  // Set in the child on top of this process's environment; TERM, COLORTERM and
  // every TARVIK_ variable are dropped from that first unless given here.
  Env env;
  std::string workDir;  // empty: the current folder
  std::string term = "xterm-256color";
  int columns = 80, rows = 25;
  // false: an 8-bit terminal (an xterm started under LANG=C), whose bytes
  // 0x80-0x9F are C1 controls.
  bool utf8 = true;
  // Bytes the terminal is given before the program starts (a cursor style).
  std::string setup;
  // false: the terminal does not answer a DECRQSS request.
  bool answersStatusRequests = true;
  // runPiped: the bytes of standard input (without: /dev/null).
  std::string input;
};

class VtermPty {
 public:
  explicit VtermPty(const SpawnOptions& options);
  ~VtermPty();
  VtermPty(const VtermPty&) = delete;
  VtermPty& operator=(const VtermPty&) = delete;

  pid_t pid() const { return pid_; }
  void write(std::string_view bytes);
  // Bytes written to the program that it has not read yet.
  std::size_t unreadInput() const;
  // Writes what the pty takes now without waiting; returns how many bytes.
  std::size_t writeSome(std::string_view bytes);
  // Closes the pty's master side: the terminal goes away (the program gets
  // SIGHUP). Output ends there; waitExit still reaps the program.
  void hangUp();
  void signal(int sig);
  // Sends `sig` to the terminal's foreground process group (the job a shell
  // on the pty runs), as a Ctrl+Z or Ctrl+C of the terminal would.
  void signalForeground(int sig);
  // The pty's line settings (raw or cooked) as they are now.
  termios lineSettings() const;
  // Sets the pty's window size (the program gets SIGWINCH) and the screen's.
  void resize(int columns, int rows);

  // Feeds what the program wrote within `timeout` into the screen; returns
  // whether anything arrived.
  bool pump(std::chrono::milliseconds timeout);
  // Pumps until `pred` holds; on timeout or end of output the failure names
  // `what` and shows the screen.
  testing::AssertionResult waitFor(const std::function<bool()>& pred, std::string_view what,
                                   std::chrono::milliseconds timeout = kDefaultTimeout);
  testing::AssertionResult waitForText(std::string_view utf8,
                                       std::chrono::milliseconds timeout = kDefaultTimeout);
  testing::AssertionResult waitForTextAt(int column, int row, std::string_view utf8,
                                         std::chrono::milliseconds timeout = kDefaultTimeout);
  // The exit code, 128 + signal for a program ended by a signal, or -1 when it
  // had not ended within `timeout` (it is then killed). Reads all its output.
  int waitExit(std::chrono::milliseconds timeout = kDefaultTimeout);

  const VtermScreen& screen() const { return screen_; }
  int columns() const { return screen_.columns(); }
  int rows() const { return screen_.rows(); }
  CellInfo cell(int column, int row) const { return screen_.cell(column, row); }
  std::string rowText(int row) const { return screen_.rowText(row); }
  std::string rowCp437(int row) const;
  std::string textAt(int column, int row, int length) const { return screen_.textAt(column, row, length); }
  bool screenContains(std::string_view utf8) const { return screen_.contains(utf8); }
  std::string dump() const { return screen_.dump(); }

  int cursorColumn() const { return screen_.cursorColumn(); }
  int cursorRow() const { return screen_.cursorRow(); }
  bool cursorVisible() const { return screen_.cursorVisible(); }
  int cursorShape() const { return screen_.cursorShape(); }
  bool cursorBlink() const { return screen_.cursorBlink(); }
  bool altScreen() const { return screen_.altScreen(); }
  // Every byte the program wrote so far, as the terminal received it.
  const std::string& output() const { return output_; }

 private:
  void feed(const char* bytes, std::size_t length);
  void drainAfterExit();

  VtermScreen screen_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  bool outputEnded_ = false;
  int status_ = -1;
  bool answersStatusRequests_ = true;
  std::string output_;
};

// The one runner of a program as a script runs it: standard input from
// `options.input` (a file of those bytes, so nothing waits on a pipe), no
// controlling terminal, standard output and error collected.
struct PipedResult {
  int status = -1;  // as VtermPty::waitExit
  std::string out, err;
};
PipedResult runPiped(const SpawnOptions& options, std::chrono::milliseconds timeout = kDefaultTimeout);

}  // namespace test_support
