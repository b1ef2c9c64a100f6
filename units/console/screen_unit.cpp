#include "units/console/screen_unit.h"

#include <algorithm>
#include <array>
#include <string>

namespace units {
namespace {

struct ColourScheme {
  DosColour normalForeground;
  DosColour normalBackground;
  DosColour highlightForeground;
  DosColour highlightBackground;
};

constexpr ColourScheme kColourScheme{DosColour::Brown, DosColour::Black, DosColour::Yellow, DosColour::Blue};
constexpr int kMonoMode = 7;

// Each step of the effects stands for two frames of a 60 Hz display (33 ms),
// so that every step is drawn; the ten steps take well under a second.
constexpr int kEffectPauseMs = 35;
constexpr int kEffectSteps = 10;

constexpr std::size_t kFrameChars = 8;

struct BuiltInStyle {
  char name;
  const char* chars;
};

constexpr std::array<BuiltInStyle, 4> kBuiltInStyles{{
    {'1', "\xC9\xCD\xBB\xBA\xBA\xC8\xCD\xBC"},  // double lines
    {'2', "\xDA\xC4\xBF\xB3\xB3\xC0\xC4\xD9"},  // single lines
    {'3', "\xDB\xDF\xDB\xDB\xDB\xDB\xDC\xDB"},  // solid block
    {'4', "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1"},  // medium shade
}};

// The module's state, set by startScreenUnit.
struct ScreenState {
  bool monoScreen = false;
  std::uint16_t savedCursorShape = kCursorBlock;
  ColourScheme colours = kColourScheme;
};

ScreenState state;

// The eight frame characters of a style: top-left, top, top-right, left,
// right, bottom-left, bottom, bottom-right.
std::string frameChars(std::string_view style) {
  style = style.substr(0, kFrameChars);
  if (style.empty()) style = "1";
  if (style.size() == 1) {
    for (const BuiltInStyle& s : kBuiltInStyles) {
      if (style[0] == s.name) return s.chars;
    }
  }
  std::string chars(style);
  chars.resize(kFrameChars, ' ');
  return chars;
}

// Writes a horizontal frame line: the corner, the edge `width - 2` times, the
// other corner.
void writeFrameLine(Console& con, char first, char edge, char last, int width) {
  con.write(first);
  for (int i = 0; i < width - 2; ++i) con.write(edge);
  con.write(last);
}

// The frame of the effects at `size`: 0 is the centre, 10 nearly the screen.
Rect effectFrame(int size) {
  return {std::max(40 - 4 * size, 1), 11 - size, std::min(40 + 4 * size, 79), 13 + size};
}

// The whole screen but its bottom row: the frame the opening effect ends with.
constexpr Rect kScreenFrame{1, 1, kColumns, kRows - 1};

}  // namespace

ScreenGuard::~ScreenGuard() {
  if (con_ == nullptr) return;
  if (state.monoScreen && con_->textMode() != kMonoMode) con_->setTextMode(kMonoMode);
  restoreCursorShape(*con_);
}

ScreenGuard startScreenUnit(Console& con) {
  state.colours = kColourScheme;
  state.monoScreen = con.textMode() == kMonoMode;
  saveCursorShape(con);
  setCursorShape(con, kCursorHidden);
  return ScreenGuard(con);
}

std::uint16_t getCursorShape(const Console& con) { return con.cursorShape(); }

void setCursorShape(Console& con, std::uint16_t shape) { con.setCursorShape(shape); }

void saveCursorShape(const Console& con) { state.savedCursorShape = getCursorShape(con); }

void restoreCursorShape(Console& con) { setCursorShape(con, state.savedCursorShape); }

void drawFrame(Console& con, const Rect& frame, std::string_view style) {
  const auto [left, top, right, bottom] = frame;
  if (right < left || bottom < top) return;
  const std::string c = frameChars(style);
  const int width = right - left + 1;
  // The order of the writes decides what a degenerate frame looks like and
  // when the window scrolls; later characters overwrite earlier ones.
  con.moveCursor(left, top);
  writeFrameLine(con, c[0], c[1], c[2], width);
  con.moveCursor(left, top + 1);
  con.write(c[3]);
  for (int r = top + 1; r <= bottom - 2; ++r) {
    con.moveCursor(right, r);
    con.write(c[4]);
    con.moveCursor(left, r + 1);
    con.write(c[3]);
  }
  con.moveCursor(right, bottom - 1);
  con.write(c[4]);
  con.moveCursor(left, bottom);
  writeFrameLine(con, c[5], c[6], c[7], width);
}

void explodeScreen(Console& con, std::string_view style) {
  con.highIntensity();
  for (int i = 1; i <= kEffectSteps; ++i) {
    const Rect r = effectFrame(i);
    drawFrame(con, r, style);
    con.setWindow({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
    con.clearWindow();
    con.setWindow(kWholeScreen);
    con.pause(kEffectPauseMs);
  }
  con.clearWindow();
  drawFrame(con, kScreenFrame, style);
}

void implodeScreen(Console& con, std::string_view style) {
  con.highIntensity();
  for (int size = kEffectSteps - 1; size >= 0; --size) {
    con.clearWindow();
    drawFrame(con, effectFrame(size), style);
    con.pause(kEffectPauseMs);
  }
  con.clearWindow();
  // Shown at once: after the effect the program ends, and the way out must
  // not leave its last frame (in GNU screen's scroll-back).
  con.present();
}

void setHighlightColours(Console& con) {
  if (state.monoScreen) {
    con.setTextColour(DosColour::Black);
    con.setBackground(DosColour::LightGrey);
  } else {
    con.setTextColour(state.colours.highlightForeground);
    con.setBackground(state.colours.highlightBackground);
  }
}

void setNormalColours(Console& con) {
  con.setTextColour(state.colours.normalForeground);
  con.setBackground(state.monoScreen ? DosColour::Black : state.colours.normalBackground);
  con.lowIntensity();
}

}  // namespace units
