#include "units/console/line_editor.h"

#include <algorithm>

#include "units/console/key.h"

namespace units {
namespace {

constexpr std::size_t kMaxWorkingText = 255;
constexpr std::size_t kMaxResult = 80;

// The working text and the insertion point, counted from 1 (length + 1 is just
// behind the last character).
struct Field {
  std::string text;
  int position = 1;

  int length() const { return static_cast<int>(text.size()); }
  std::size_t index() const { return static_cast<std::size_t>(position - 1); }
};

void redraw(Console& con, int column, int row, const Field& field) {
  con.moveCursor(column, row);
  con.clearToLineEnd();
  con.write(field.text);
  // Outside the window the console ignores the move: the cursor then stays
  // behind the text, where the console's wrapping left it.
  con.moveCursor(column + field.position - 1, row);
}

void applyExtended(Field& field, int scanCode) {
  switch (scanCode) {
    case scan::kLeft:
      --field.position;
      break;
    case scan::kRight:
      ++field.position;
      break;
    case scan::kDel:
      if (field.position <= field.length()) field.text.erase(field.index(), 1);
      break;
    default:
      break;
  }
}

void applyChar(Field& field, int key) {
  switch (key) {
    case control::kBackspace:
      if (field.position > 1) {
        field.text.erase(field.index() - 1, 1);
        --field.position;
      }
      break;
    case control::kCtrlY:
      field.text.clear();
      field.position = 1;
      break;
    default:
      // A full working text takes no more characters; the key is dropped.
      if (field.text.size() < kMaxWorkingText) {
        field.text.insert(field.index(), 1, static_cast<char>(key));
        ++field.position;
      }
      break;
  }
}

}  // namespace

std::string editLine(Console& con, std::string_view defaultText) {
  const int column = con.cursorColumn();
  const int row = con.cursorRow();
  Field field{std::string(defaultText.substr(0, kMaxWorkingText)), 1};
  field.position = field.length() + 1;
  for (;;) {
    redraw(con, column, row, field);
    int key = con.readKey();
    if (key == control::kEnter) break;
    if (key == 0) {
      applyExtended(field, con.readKey());
    } else {
      applyChar(field, key);
    }
    field.position = std::clamp(field.position, 1, field.length() + 1);
  }
  con.writeLine();
  return field.text.substr(0, kMaxResult);
}

}  // namespace units
