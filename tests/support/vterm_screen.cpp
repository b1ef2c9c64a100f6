// libvterm with its alternate screen enabled, as an xterm has it, and the
// terminal properties the tests look at kept from its callback.
#include "tests/support/vterm_screen.h"

#include <sstream>

#include "units/text/cp437.h"

namespace test_support {
namespace {

// Runs terminal output through libvterm and reads back what a terminal would then show. Bytes
// enter through write, which hands back the replies; the cell readers go through rawCell, which
// turns 1-based positions into libvterm's 0-based ones. The cursor position is asked of libvterm's
// state, while visibility, shape, blink and the alternate screen are stored by onTermProp as
// libvterm reports them.
Colour toColour(const VTermScreen* screen, VTermColor c, bool isDefault) {
  Colour out;
  out.isDefault = isDefault;
  // Must come before the conversion, which rewrites c as RGB and loses the palette index.
  if (VTERM_COLOR_IS_INDEXED(&c)) out.index = c.indexed.idx;
  vterm_screen_convert_color_to_rgb(screen, &c);
  out.red = c.rgb.red;
  out.green = c.rgb.green;
  out.blue = c.rgb.blue;
  return out;
}

}  // namespace

VtermScreen::VtermScreen(int columns, int rows, bool utf8)
    : vt_(vterm_new(rows, columns)), columns_(columns), rows_(rows) {
  vterm_set_utf8(vt_, utf8 ? 1 : 0);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  // Static because libvterm keeps the pointer, not a copy, and uses it during later writes.
  static const VTermScreenCallbacks callbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = &VtermScreen::onTermProp,
      .bell = nullptr,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
  // Registered before the reset, so that properties the reset reports already reach onTermProp.
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vt_); }

int VtermScreen::onTermProp(VTermProp prop, VTermValue* value, void* self) {
  auto* screen = static_cast<VtermScreen*>(self);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
      screen->cursorVisible_ = value->boolean != 0;
      break;
    case VTERM_PROP_ALTSCREEN:
      screen->altScreen_ = value->boolean != 0;
      break;
    case VTERM_PROP_CURSORSHAPE:
      screen->cursorShape_ = value->number;
      break;
    case VTERM_PROP_CURSORBLINK:
      screen->cursorBlink_ = value->boolean != 0;
      break;
    default:
      break;
  }
  // Nonzero accepts the change; zero would have libvterm refuse the property.
  return 1;
}

// Drains the replies in pieces of up to 256 bytes until a read yields none, so a longer answer
// comes back whole.
std::string VtermScreen::write(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  std::string replies;
  char reply[256];
  while (std::size_t n = vterm_output_read(vt_, reply, sizeof reply)) replies.append(reply, n);
  return replies;
}

void VtermScreen::resize(int columns, int rows) {
  // Kept in step with libvterm, since textAt, rowText, contains and dump take their limits from
  // these.
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vt_, rows, columns);
}

VTermScreenCell VtermScreen::rawCell(int column, int row) const {
  VTermScreenCell c{};
  // VTermPos takes the row first: (10, 3) becomes row 2, column 9.
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
  return c;
}

CellInfo VtermScreen::cell(int column, int row) const {
  VTermScreenCell c = rawCell(column, row);
  CellInfo out;
  if (c.chars[0] == 0) out.text = " ";
  // A cell can hold a base character and combining marks; a zero ends the list early.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i)
    units::appendUtf8(out.text, c.chars[i]);
  out.foreground = toColour(screen_, c.fg, VTERM_COLOR_IS_DEFAULT_FG(&c.fg));
  out.background = toColour(screen_, c.bg, VTERM_COLOR_IS_DEFAULT_BG(&c.bg));
  out.bold = c.attrs.bold;
  out.blink = c.attrs.blink;
  out.reverse = c.attrs.reverse;
  return out;
}

char32_t VtermScreen::glyph(int column, int row) const {
  char32_t ch = rawCell(column, row).chars[0];
  return ch == 0 ? U' ' : ch;
}

std::string VtermScreen::textAt(int column, int row, int length) const {
  std::string out;
  // Counts cells, not bytes, and stops at the right edge: column 78 with length 5 on 80 columns
  // gives three cells.
  for (int c = column; c < column + length && c <= columns_; ++c) out += cell(c, row).text;
  return out;
}

std::string VtermScreen::rowText(int row) const { return textAt(1, row, columns_); }

// Searches row by row, so text that wraps onto the next row is not found.
bool VtermScreen::contains(std::string_view utf8) const {
  for (int r = 1; r <= rows_; ++r) {
    if (rowText(r).find(utf8) != std::string::npos) return true;
  }
  return false;
}

std::string VtermScreen::dump() const {
  std::ostringstream out;
  out << "screen " << columns_ << "x" << rows_ << ", cursor at column " << cursorColumn() << " row "
      << cursorRow() << (cursorVisible_ ? " (visible)" : " (hidden)")
      << (altScreen_ ? ", alternate screen" : ", main screen") << "\n";
  for (int r = 1; r <= rows_; ++r) out << (r < 10 ? " " : "") << r << " |" << rowText(r) << "|\n";
  return out.str();
}

int VtermScreen::cursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int VtermScreen::cursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

}  // namespace test_support
