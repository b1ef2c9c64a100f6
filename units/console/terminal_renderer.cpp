#include "units/console/terminal_renderer.h"

#include <algorithm>
#include <string_view>

#include "units/console/console_messages.h"
#include "units/text/messages.h"

namespace units {
namespace {

// Unchanged cells of the same look inside a run are rewritten rather than
// skipped with a cursor move when the gap is at most this long.
constexpr int kMaxGap = 3;
// Blanks from this many on are erased (ECH) rather than written.
constexpr int kMinErase = 6;

// CP437's shades, box lines and blocks, which reach their cell's edges.
constexpr std::uint8_t kFirstBoxGlyph = 0xB0, kLastBlockGlyph = 0xDF;

// The whole terminal is erased in the SGR put between the two: the first row,
// then from the second down. GNU screen, which has no alternate screen, moves
// a page cleared as a whole (ED 2, or ED 0 from the top left) into its
// scroll-back.
constexpr std::string_view kHome = "\x1b[2H";
constexpr std::string_view kEraseDown = "\x1b[J\x1b[H\x1b[2K";

bool isBlank(const Cell& c) { return c.ch == ' ' || c.ch == 0 || c.ch == 255; }

// Characters, not bytes, of UTF-8 text.
std::size_t utf8Length(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

}  // namespace

TerminalRenderer::TerminalRenderer(const TerminalCaps& caps)
    : mode_(caps.colours), backgroundErase_(caps.backgroundErase), utf8_(caps.utf8) {
  for (int a = 0; a < 256; ++a)
    sgr_[static_cast<std::size_t>(a)] = sgrFor(static_cast<std::uint8_t>(a), mode_);
}

void TerminalRenderer::resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  fullRepaint_ = true;
}

std::string TerminalRenderer::render(const Screen& screen) {
  std::string out;
  if (tooSmall()) {
    if (fullRepaint_ || !noticeShown_) {
      if (!utf8_) {
        eightBit_.forget();
        eightBit_.finish(out);
      }
      out += notice();
      currentSgr_ = "\x1b[0m";
      cursorX_ = cursorY_ = 0;
      cursorState_ = CursorState::Hidden;
    }
    fullRepaint_ = false;
    noticeShown_ = true;
    return out;
  }
  if (fullRepaint_ || noticeShown_) beginFullPaint(screen, out);
  bool hidden = (screen.cursorShape & kCursorHidden) != 0;
  if (hidden && cursorState_ != CursorState::Hidden) {
    out += "\x1b[?25l";  // before drawing, so it does not wander over the screen
    cursorState_ = CursorState::Hidden;
  }
  std::vector<Run> runs;
  collectRuns(screen, runs);
  orderRuns(runs);
  for (const Run& run : runs) paintRun(screen, run, out);
  if (columns_ > kColumns || rows_ > kRows) {
    std::uint8_t rest = restAttribute(screen);
    if (rest != restAttr_) paintRest(rest, out);
  }
  placeCursor(screen, out);
  return out;
}

// The background most cells of the screen have, for the rest of a larger
// terminal (the 80x25 area stays at the top left).
std::uint8_t TerminalRenderer::restAttribute(const Screen& screen) const {
  std::array<int, 8> counts{};
  for (const Cell& c : screen.cells) ++counts[(c.attr >> 4) & 7];
  return static_cast<std::uint8_t>((std::max_element(counts.begin(), counts.end()) - counts.begin()) << 4);
}

// Right of the 80 columns and below the 25 rows: erased in the background,
// or blanks written where erasing cannot give it.
void TerminalRenderer::paintRest(std::uint8_t attr, std::string& out) {
  setSgr(attr, out);
  const bool erase = canErase(attr);
  for (int row = 1; row <= std::min(rows_, kRows) && columns_ > kColumns; ++row) {
    moveTo(kColumns + 1, row, out);
    out += erase ? std::string("\x1b[K") : std::string(static_cast<std::size_t>(columns_ - kColumns), ' ');
    if (!erase) cursorX_ = 0;
  }
  if (rows_ > kRows) {
    moveTo(1, kRows + 1, out);
    if (erase) {
      out += "\x1b[J";
    } else {
      for (int row = kRows + 1; row <= rows_; ++row) {
        moveTo(1, row, out);
        out += std::string(static_cast<std::size_t>(columns_), ' ');
        cursorX_ = 0;
      }
    }
  }
  restAttr_ = attr;
}

// The notice shown instead of the screen while the terminal is too small,
// broken into lines at blanks to fit its width. It goes straight to the
// terminal, so it is UTF-8 (CP437 has no sign for "by").
std::string TerminalRenderer::notice() const {
  const std::string text = msg(kTerminalTooSmall, columns_, rows_);
  std::string out = std::string(kHome).append("\x1b[0m").append(kEraseDown).append("\x1b[?25l");
  std::size_t width = static_cast<std::size_t>(std::max(columns_, 1));
  int row = 1;
  std::string line;
  std::size_t lineChars = 0;
  auto flush = [&] {
    if (row <= rows_ && !line.empty())
      out += "\x1b[" + std::to_string(row) + "H" + (utf8_ ? line : latin1Text(line));
    ++row;
    line.clear();
    lineChars = 0;
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = std::min(text.find(' ', pos), text.size());
    std::string word = text.substr(pos, end - pos);
    std::size_t chars = utf8Length(word);
    if (lineChars > 0 && lineChars + 1 + chars > width) flush();
    if (lineChars > 0) {
      line += ' ';
      ++lineChars;
    }
    line += word;
    lineChars += chars;
    pos = end + 1;
  }
  flush();
  return out;
}

// Clears the terminal and lays the most common blank of the screen under the
// 80x25 area with erase sequences, so only the rest needs drawing.
void TerminalRenderer::beginFullPaint(const Screen& screen, std::string& out) {
  // A larger terminal is cleared in the screen's background where it can be.
  const std::uint8_t rest = restAttribute(screen);
  const bool larger = columns_ > kColumns || rows_ > kRows;
  if (larger && canErase(rest)) {
    out.append(kHome).append(sgr_[rest]).append(kEraseDown);
    currentSgr_ = sgr_[rest];
    restAttr_ = rest;
  } else {
    out.append(kHome).append("\x1b[0m").append(kEraseDown);
    currentSgr_ = "\x1b[0m";
    restAttr_ = -1;
  }
  cursorX_ = cursorY_ = 0;
  cursorState_ = CursorState::Unknown;
  fullRepaint_ = noticeShown_ = false;
  eightBit_.forget();
  for (Shown& s : shown_) s.known = false;

  std::array<int, 256> counts{};
  for (const Cell& c : screen.cells) {
    if (isBlank(c)) ++counts[c.attr];
  }
  auto fill = static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
  if (counts[fill] == 0 || !canErase(fill)) return;
  setSgr(fill, out);
  for (int row = 1; row <= kRows; ++row) {
    moveTo(1, row, out);
    out += "\x1b[" + std::to_string(kColumns) + "X";
  }
  for (Shown& s : shown_) s = Shown{Cell{' ', fill}, true};
}

// A glyph that may reach a pixel into the cells beside it: a terminal that
// makes bold by drawing the glyph twice, a pixel apart (xterm with a bitmap
// font), and the block and box glyphs of a TrueType font, drawn a little
// wider than their cell (xterm -fa). When it is replaced, the terminal
// clears its own cell only, so the cells beside it are drawn again too.
// Without colours alone: there blanks of any attribute look alike and would
// otherwise be skipped.
bool TerminalRenderer::reachesBeside(const Shown& shown) const {
  if (mode_ != ColourMode::None || !shown.known || isBlank(shown.cell)) return false;
  const bool blockOrBox = shown.cell.ch >= kFirstBoxGlyph && shown.cell.ch <= kLastBlockGlyph;
  return blockOrBox || (shown.cell.attr & 0x08) != 0;
}

bool TerminalRenderer::looksSame(const Shown& shown, const Cell& cell) const {
  if (!shown.known) return false;
  if (isBlank(shown.cell) && isBlank(cell)) return fits(cell, shown.cell.attr);
  return shown.cell == cell;
}

// Whether `cell` can be drawn with the SGR of `attr`: its own, or for a blank
// in colour one with the same background (the foreground of a blank shows not).
bool TerminalRenderer::fits(const Cell& cell, std::uint8_t attr) const {
  if (cell.attr == attr || sgr_[cell.attr] == sgr_[attr]) return true;
  return isBlank(cell) && mode_ != ColourMode::None && (cell.attr & 0xf0) == (attr & 0xf0);
}

// Erasing paints the background only; reverse video and blink it cannot give,
// and a background colour only a terminal that erases in it.
bool TerminalRenderer::canErase(std::uint8_t attr) const {
  if (attr & 0x80) return false;
  if (mode_ == ColourMode::None) return !lightBackground(attr);
  return backgroundErase_;
}

// Runs of changed cells of one look along each row, short unchanged gaps inside.
void TerminalRenderer::collectRuns(const Screen& screen, std::vector<Run>& runs) const {
  for (int row = 1; row <= kRows; ++row) {
    auto shownAt = [&](int x) -> const Shown& {
      return shown_[static_cast<std::size_t>((row - 1) * kColumns + x - 1)];
    };
    auto goes = [&](int x) {
      return x >= 1 && x <= kColumns && reachesBeside(shownAt(x)) &&
             !looksSame(shownAt(x), screen.at(x, row));
    };
    auto changed = [&](int x) {
      return !looksSame(shownAt(x), screen.at(x, row)) || goes(x - 1) || goes(x + 1);
    };
    int x = 1;
    while (x <= kColumns) {
      if (!changed(x)) {
        ++x;
        continue;
      }
      Run run{row, x, x, screen.at(x, row).attr};
      int gap = 0;
      for (int y = x + 1; y <= kColumns && fits(screen.at(y, row), run.attr); ++y) {
        if (changed(y)) {
          run.last = y;
          gap = 0;
        } else if (++gap > kMaxGap) {
          break;
        }
      }
      runs.push_back(run);
      x = run.last + 1;
    }
  }
}

// Runs of one SGR are drawn together, the current SGR's first, so each
// attribute is sent once per render however often it alternates on the screen.
void TerminalRenderer::orderRuns(std::vector<Run>& runs) const {
  std::vector<const std::string*> order;
  auto rank = [&](const Run& r) {
    const std::string& s = sgr_[r.attr];
    if (s == currentSgr_) return -1;
    auto it = std::find_if(order.begin(), order.end(), [&](const std::string* o) { return *o == s; });
    return static_cast<int>(it - order.begin());
  };
  for (const Run& r : runs) {
    if (rank(r) == static_cast<int>(order.size())) order.push_back(&sgr_[r.attr]);
  }
  std::stable_sort(runs.begin(), runs.end(), [&](const Run& a, const Run& b) { return rank(a) < rank(b); });
}

void TerminalRenderer::paintRun(const Screen& screen, const Run& run, std::string& out) {
  moveTo(run.first, run.row, out);
  setSgr(run.attr, out);
  int x = run.first;
  while (x <= run.last) {
    int blanks = 0;
    while (x + blanks <= run.last && isBlank(screen.at(x + blanks, run.row))) ++blanks;
    if (blanks >= kMinErase && canErase(run.attr)) {
      out += "\x1b[" + std::to_string(blanks) + "X";  // erases without moving the cursor
      for (int i = 0; i < blanks; ++i)
        shown_[static_cast<std::size_t>((run.row - 1) * kColumns + x + i - 1)] = {screen.at(x + i, run.row),
                                                                                  true};
      x += blanks;
      if (x <= run.last) moveTo(x, run.row, out);
      continue;
    }
    const Cell& cell = screen.at(x, run.row);
    if (utf8_) {
      appendTerminalGlyph(out, cell.ch);
    } else {
      eightBit_.append(out, cell.ch);
    }
    shown_[static_cast<std::size_t>((run.row - 1) * kColumns + x - 1)] = {cell, true};
    ++x;
    // Past the last column the terminal's cursor depends on its width.
    cursorX_ = x > kColumns ? 0 : x;
  }
}

std::string TerminalRenderer::leave() {
  std::string out;
  if (!utf8_) eightBit_.finish(out);
  return out;
}

void TerminalRenderer::moveTo(int column, int row, std::string& out) {
  if (cursorX_ == column && cursorY_ == row) return;
  if (cursorX_ > 0 && cursorY_ == row && column > cursorX_) {
    int n = column - cursorX_;
    out += n == 1 ? std::string("\x1b[C") : "\x1b[" + std::to_string(n) + "C";
  } else if (column == 1) {
    out += row == 1 ? std::string("\x1b[H") : "\x1b[" + std::to_string(row) + "H";
  } else {
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  }
  cursorX_ = column;
  cursorY_ = row;
}

void TerminalRenderer::setSgr(std::uint8_t attr, std::string& out) {
  const std::string& s = sgr_[attr];
  if (s == currentSgr_) return;
  out += s;
  currentSgr_ = s;
}

void TerminalRenderer::placeCursor(const Screen& screen, std::string& out) {
  if ((screen.cursorShape & kCursorHidden) != 0) return;
  moveTo(std::clamp(screen.cursorColumn, 1, kColumns), std::clamp(screen.cursorRow, 1, kRows), out);
  if (cursorState_ != CursorState::Shown) {
    out += "\x1b[?25h";
    if (setsCursorStyle_) out += "\x1b[2 q";
    cursorState_ = CursorState::Shown;
  }
}

}  // namespace units
