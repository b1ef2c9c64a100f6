// The 80x25 screen as terminal bytes. The renderer does no I/O: it keeps a
// copy of what the terminal shows and turns a Screen into the bytes that bring
// the terminal there, only for cells that changed. Invariant: after the bytes
// of render() reached the terminal, `shown_` is what the terminal displays in
// the top left 80x25 cells (cells marked unknown excepted), the rest of a
// larger terminal shows the background of `restAttr_`, and the cursor and
// SGR state tracked here are the terminal's.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "units/console/console.h"
#include "units/console/terminal_caps.h"

namespace units {

class TerminalRenderer {
 public:
  explicit TerminalRenderer(const TerminalCaps& caps);
  explicit TerminalRenderer(ColourMode mode) : TerminalRenderer(TerminalCaps{.colours = mode}) {}

  // The terminal's size; the next render repaints everything.
  void resize(int columns, int rows);
  // Smaller than 80x25: render shows the notice instead of the screen.
  bool tooSmall() const { return columns_ < kColumns || rows_ < kRows; }
  // The bytes that put the terminal's character set back as found (8-bit).
  std::string leave();
  // The terminal's contents are unknown; the next render repaints everything.
  void invalidate() { fullRepaint_ = true; }
  // Whether the cursor's shape is set (a steady block where it shows); false
  // where the terminal did not say its own, which could not be put back.
  void setCursorStyle(bool sets) {
    if (sets != setsCursorStyle_) cursorState_ = CursorState::Unknown;
    setsCursorStyle_ = sets;
  }
  // The bytes that make the terminal show `screen`; empty when it already does.
  std::string render(const Screen& screen);

 private:
  enum class CursorState : std::uint8_t { Unknown, Shown, Hidden };
  struct Shown {
    Cell cell;
    bool known = false;
  };
  struct Run {
    int row, first, last;
    std::uint8_t attr;
  };

  bool looksSame(const Shown& shown, const Cell& cell) const;
  bool reachesBeside(const Shown& shown) const;
  std::uint8_t restAttribute(const Screen& screen) const;
  void paintRest(std::uint8_t attr, std::string& out);
  bool fits(const Cell& cell, std::uint8_t attr) const;
  bool canErase(std::uint8_t attr) const;
  std::string notice() const;
  void beginFullPaint(const Screen& screen, std::string& out);
  void collectRuns(const Screen& screen, std::vector<Run>& runs) const;
  void orderRuns(std::vector<Run>& runs) const;
  void paintRun(const Screen& screen, const Run& run, std::string& out);
  void moveTo(int column, int row, std::string& out);
  void setSgr(std::uint8_t attr, std::string& out);
  void placeCursor(const Screen& screen, std::string& out);

  ColourMode mode_;
  bool backgroundErase_;
  bool utf8_;
  EightBitEncoder eightBit_;          // the glyphs where the terminal is not UTF-8
  std::array<std::string, 256> sgr_;  // sgrFor each attribute
  std::array<Shown, kColumns * kRows> shown_{};
  int columns_ = kColumns, rows_ = kRows;
  bool fullRepaint_ = true;
  bool setsCursorStyle_ = true;
  int restAttr_ = -1;  // the attribute the rest of a larger terminal shows; -1: unknown
  bool noticeShown_ = false;
  std::string currentSgr_;         // empty: unknown
  int cursorX_ = 0, cursorY_ = 0;  // 0: unknown
  CursorState cursorState_ = CursorState::Unknown;
};

}  // namespace units
