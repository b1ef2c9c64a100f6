// A terminal emulator of our own choosing for the tests that check what a
// terminal shows: bytes go through libvterm's parser into a screen of cells,
// and the cells, the cursor and the modes the bytes set are read back.
// Positions are (column, row) of the terminal screen, counted from 1.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace test_support {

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

class VtermScreen {
 public:
  // utf8 false: an 8-bit terminal (an xterm started under LANG=C), whose
  // bytes 0x80-0x9F are C1 controls.
  VtermScreen(int columns, int rows, bool utf8 = true);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  // Feeds `bytes` to the emulator; returns what it answers (device reports).
  std::string write(std::string_view bytes);
  void resize(int columns, int rows);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // The cell as libvterm keeps it, for checks of its colour encoding.
  VTermScreenCell rawCell(int column, int row) const;
  CellInfo cell(int column, int row) const;
  // The cell's first character; a blank for an empty cell.
  char32_t glyph(int column, int row) const;
  std::string rowText(int row) const;  // UTF-8, trailing blanks kept
  // `length` cells from (column, row), UTF-8.
  std::string textAt(int column, int row, int length) const;
  bool contains(std::string_view utf8) const;
  std::string dump() const;

  int cursorColumn() const;
  int cursorRow() const;
  bool cursorVisible() const { return cursorVisible_; }
  // VTERM_PROP_CURSORSHAPE_*, or 0 while the bytes have set none.
  int cursorShape() const { return cursorShape_; }
  bool cursorBlink() const { return cursorBlink_; }
  bool altScreen() const { return altScreen_; }

 private:
  static int onTermProp(VTermProp prop, VTermValue* value, void* self);

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int columns_, rows_;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  int cursorShape_ = 0;
  bool cursorBlink_ = false;
};

}  // namespace test_support
