// Editing a value in place on the current screen line, from a default text.
// The editor keeps no state between calls; the working text never exceeds 255
// characters and the result never exceeds 80.
#pragma once

#include <string>
#include <string_view>

#include "units/console/console.h"

namespace units {

// Lets the operator edit `defaultText` at the cursor and returns the text as it
// was shown when Enter was pressed, cut to 80 characters; the cursor ends at the
// start of the next line. Cursor left/right move the insertion point, Del erases
// the character under it, Backspace the one in front of it, Ctrl+Y empties the
// text; every other character (Esc and control characters too) is inserted,
// other extended keys do nothing. A key that would make the text longer than
// 255 characters is ignored, and a longer default is cut to 255. A text that
// reaches the window's right edge wraps as the console wraps it. Colours and
// the cursor shape stay as the caller set them.
std::string editLine(Console& con, std::string_view defaultText);

}  // namespace units
