// A program under a real terminal emulator for end-to-end tests: the program
// runs on a pty, everything it writes goes through libvterm's parser into a
// screen of cells, and tests read that screen back and type keys as xterm sends
// them. Positions are (column, row) of the terminal screen, counted from 1.
// All output is read only inside pump(), waitFor() and waitExit(), so the
// screen never changes while a test looks at it.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <vterm.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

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

// A colour as libvterm holds it: the terminal default, a palette index or RGB.
// red/green/blue are always set (a palette colour in libvterm's own palette).
struct Colour {
  bool isDefault = false;
  int index = -1;  // 0-255 for a palette colour, -1 for one given as RGB
  std::uint8_t red = 0, green = 0, blue = 0;
  bool rgbIs(int r, int g, int b) const { return index < 0 && red == r && green == g && blue == b; }
};

struct CellInfo {
  std::string text;  // UTF-8, a blank for an empty cell
  Colour foreground, background;
  bool bold = false, blink = false, reverse = false;
};

struct SpawnOptions {
  std::vector<std::string> argv;  // argv[0] is the program path
  // Set in the child on top of this process's environment; TERM, COLORTERM and
  // every TARVIK_ variable are dropped from that first unless given here.
  std::vector<std::pair<std::string, std::string>> env;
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

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  CellInfo cell(int column, int row) const;
  std::string rowText(int row) const;  // UTF-8, trailing blanks kept
  std::string rowCp437(int row) const;
  // `length` cells from (column, row), UTF-8.
  std::string textAt(int column, int row, int length) const;
  bool screenContains(std::string_view utf8) const;
  std::string dump() const;

  int cursorColumn() const;
  int cursorRow() const;
  bool cursorVisible() const { return cursorVisible_; }
  // VTERM_PROP_CURSORSHAPE_*, or 0 while the program has set none.
  int cursorShape() const { return cursorShape_; }
  bool cursorBlink() const { return cursorBlink_; }
  bool altScreen() const { return altScreen_; }
  // Every byte the program wrote so far, as the terminal received it.
  const std::string& output() const { return output_; }

 private:
  static int onTermProp(VTermProp prop, VTermValue* value, void* self);
  void feed(const char* bytes, std::size_t length);
  void drainAfterExit();

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  bool outputEnded_ = false;
  int status_ = -1;
  int columns_, rows_;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  int cursorShape_ = 0;
  bool cursorBlink_ = false;
  bool answersStatusRequests_ = true;
  std::string output_;
};

// A program run with standard input from /dev/null and its output collected.
struct PipedResult {
  int status = -1;  // as VtermPty::waitExit
  std::string out, err;
};
PipedResult runPiped(const SpawnOptions& options, std::chrono::milliseconds timeout = kDefaultTimeout);

}  // namespace e2e
