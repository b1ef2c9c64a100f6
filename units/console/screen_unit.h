// The screen unit: the text cursor's shape, box-drawing frames, the opening and
// closing effects and the colour scheme. Its state (the monochrome flag, the
// saved cursor shape, the colour scheme) lives in this module and is set by
// startScreenUnit; the returned guard's destructor is the unit's exit step.
// Frame coordinates are relative to the console's current window.
#pragma once

#include <cstdint>
#include <string_view>

#include "units/console/console.h"

namespace units {

// The unit's exit step: a screen that started monochrome goes back to text
// mode 7, then the saved cursor shape is restored.
class ScreenGuard {
 public:
  explicit ScreenGuard(Console& con) : con_(&con) {}
  ScreenGuard(ScreenGuard&& other) noexcept : con_(other.con_) { other.con_ = nullptr; }
  ScreenGuard(const ScreenGuard&) = delete;
  ScreenGuard& operator=(const ScreenGuard&) = delete;
  ScreenGuard& operator=(ScreenGuard&&) = delete;
  ~ScreenGuard();

 private:
  Console* con_;  // null once moved from
};

// Sets the colour scheme, notes whether the screen is monochrome (mode 7),
// saves the cursor shape and hides the cursor.
[[nodiscard]] ScreenGuard startScreenUnit(Console& con);

std::uint16_t getCursorShape(const Console& con);
void setCursorShape(Console& con, std::uint16_t shape);
void saveCursorShape(const Console& con);
void restoreCursorShape(Console& con);

// Draws a frame on the border of `frame`, each character written at the cursor
// in the current attribute, so that a frame reaching the window's last cell
// scrolls the window as any write there does. The inside stays untouched;
// right < left or bottom < top draws nothing. `style` is "1" to "4" (double,
// single, solid block, shade), empty for "1", or the eight characters top-left,
// top, top-right, left, right, bottom-left, bottom, bottom-right; a shorter
// text draws blanks for the missing characters, a longer one is cut to eight.
void drawFrame(Console& con, const Rect& frame, std::string_view style);

// The opening effect: a frame that grows from the centre to the whole screen,
// ending as the frame (1, 1, 80, 24) on a cleared screen. The closing effect
// shrinks it back to the centre and leaves the screen cleared. Both expect the
// window to be the whole screen and leave the intensity bit set.
void explodeScreen(Console& con, std::string_view style);
void implodeScreen(Console& con, std::string_view style);

// Yellow on blue (black on light grey on a monochrome screen).
void setHighlightColours(Console& con);
// Brown on black on either kind of screen.
void setNormalColours(Console& con);

}  // namespace units
