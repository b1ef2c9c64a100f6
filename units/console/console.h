// The text console: an 80x25 buffer of CP437 cells with DOS attributes, a
// window, a cursor and the current attribute, as video memory and the BIOS held
// them. All positions given to and returned by Console are relative to the
// active window and counted from 1; the buffer itself is addressed absolutely.
// A backend shows the buffer and supplies keys, time and pauses; the buffer is
// presented whenever the program is about to wait.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "units/console/dos_colour.h"
#include "units/console/key.h"
#include "units/text/fatal_error.h"

namespace units {

constexpr int kColumns = 80;
constexpr int kRows = 25;

constexpr std::uint16_t kCursorHidden = 0x2000;
constexpr std::uint16_t kCursorBlock = 0x000F;

// A rectangle of the screen, its edges inclusive and counted from 1, in the
// order setWindow takes them.
struct Rect {
  int left = 1, top = 1, right = kColumns, bottom = kRows;
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

constexpr Rect kWholeScreen{1, 1, kColumns, kRows};

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend constexpr bool operator==(const Cell&, const Cell&) = default;
};
static_assert(sizeof(Cell) == 2, "cells are compared as bytes");

// What a backend shows: the cells, the cursor (absolute, from 1) and its shape.
struct Screen {
  std::array<Cell, kColumns * kRows> cells{};
  int cursorColumn = 1;
  int cursorRow = 1;
  std::uint16_t cursorShape = kCursorBlock;

  Cell& at(int column, int row) { return cells[static_cast<std::size_t>((row - 1) * kColumns + column - 1)]; }
  const Cell& at(int column, int row) const {
    return cells[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
  }
};

struct LocalTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  friend constexpr bool operator==(const LocalTime&, const LocalTime&) = default;
};

// One step of a signal: a tone of `hz` held for `ms` milliseconds; 18 Hz or
// less is silence.
struct ToneStep {
  int hz;
  int ms;
};

// Where Console::playSignal sends a signal. play() takes the whole signal and
// returns at once; the signal sounds beside the program, after the one given
// before it has ended.
class ToneOutput {
 public:
  virtual ~ToneOutput() = default;
  virtual void play(std::span<const ToneStep> signal) = 0;
};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Shows the screen; sends only what changed since the last call.
  virtual void present(const Screen& screen) = 0;
  // Waits for input at most `timeoutMs` (negative: until there is some) and
  // appends the keys that arrived. Throws ProgramExit on SIGTERM or SIGHUP.
  virtual void waitForKeys(int timeoutMs, std::deque<Key>& keys) = 0;
  virtual LocalTime now() = 0;
  // Blocks for `ms` milliseconds on the steady clock.
  virtual void sleepMs(int ms) = 0;
  virtual void bell() = 0;
  // Appends the keys typed but not taken yet, without waiting; never throws.
  // Asked once a wait has thrown ProgramExit.
  virtual void takeTypedKeys(std::deque<Key>& /*keys*/) {}
};

class Console {
 public:
  explicit Console(ConsoleBackend& backend);

  // Window and cursor.
  // A window outside the screen or with its edges crossed is ignored.
  void setWindow(const Rect& window);
  void clearWindow();
  void clearToLineEnd();
  void moveCursor(int column, int row);
  int cursorColumn() const { return cursorX_ - window_.left + 1; }
  int cursorRow() const { return cursorY_ - window_.top + 1; }
  const Rect& window() const { return window_; }
  int windowLeft() const { return window_.left; }
  int windowTop() const { return window_.top; }
  int windowRight() const { return window_.right; }
  int windowBottom() const { return window_.bottom; }

  // Writing at the cursor: 7 sounds the bell, 8 steps left, 13 returns to the
  // left edge, 10 goes down a line; the cursor wraps at the right edge and the
  // window scrolls up at its bottom.
  void write(std::string_view text);
  void write(char ch);
  void writeLine(std::string_view text = {});  // text, then 13 10
  // Writes any code as its glyph at the cursor, control codes included (the
  // bell's code shows its glyph and rings nothing), and advances as write does.
  void writeGlyph(char ch);

  // Attributes. setTextColour keeps the background; a colour of 16 or more
  // blinks (DosColour::Blink is 128). setBackground keeps the foreground and
  // its blinking.
  void setTextColour(DosColour colour);
  void setBackground(DosColour colour);
  void highIntensity() { attr_ |= 0x08; }
  void lowIntensity() { attr_ &= 0xF7; }
  void normalAttribute() { attr_ = normalAttr_; }
  void setAttribute(std::uint8_t attr) { attr_ = attr; }
  std::uint8_t attribute() const { return attr_; }
  std::uint8_t normalAttributeValue() const { return normalAttr_; }

  // Text mode 3 (colour 80x25); resets the window and the attribute.
  void setTextMode(int mode);
  int textMode() const { return mode_; }

  std::uint16_t cursorShape() const { return screen_.cursorShape; }
  void setCursorShape(std::uint16_t shape) { screen_.cursorShape = shape; }

  // Keyboard. readKey waits without echo: a character gives its code, an
  // extended key 0 and then its scan code at the next call. Ctrl+Break echoes
  // "^C" and throws ProgramExit{0}.
  int readKey();
  bool keyWaiting();
  // An echoed line; Backspace erases, Enter ends and is not part of the text.
  std::string readLine();

  // An end from outside (the backend's ProgramExit: a signal, the terminal
  // gone) waits while a key typed until then answers true: the keys up to the
  // last such key are still handed out and the rest dropped, nothing more is
  // shown, rung or waited for, and the end comes at the first wait for a key
  // after them. Without such a key, or before this is called, it comes at once.
  void holdEndFor(std::function<bool(const Key&)> holds) { holdsEnd_ = std::move(holds); }

  // Tones and time. A signal never holds the program: playSignal hands it to
  // the tone output and returns; without one it is silent. pause presents
  // the screen and waits.
  void setToneOutput(ToneOutput* tones) { tones_ = tones; }
  void playSignal(std::span<const ToneStep> signal);
  void pause(int ms);
  LocalTime now() { return backend_.now(); }

  // Shows the buffer now (the waits do it themselves). An unchanged screen is
  // not handed to the backend again, so an idle loop costs next to nothing.
  void present();
  const Screen& screen() const { return screen_; }
  // The text of one screen row (absolute, from 1), CP437.
  std::string rowText(int row) const;

 private:
  void putChar(std::uint8_t ch);
  void storeChar(std::uint8_t ch);
  void lineFeed();
  void scrollUp();
  void syncCursor();
  Key nextKey();
  template <class Call>
  void toBackend(Call call);
  void putOffEnd(const ProgramExit& end);

  ConsoleBackend& backend_;
  Screen screen_;
  std::deque<Key> keys_;
  int pendingScan_ = -1;
  Rect window_ = kWholeScreen;
  int cursorX_ = 1, cursorY_ = 1;  // absolute
  std::uint8_t attr_ = 0x07;
  std::uint8_t normalAttr_ = 0x07;
  int mode_ = 3;
  ToneOutput* tones_ = nullptr;
  Screen presented_;  // what the backend was last given
  bool presentedOnce_ = false;
  std::function<bool(const Key&)> holdsEnd_;
  std::optional<int> ending_;  // the status of an end put off
};

}  // namespace units
