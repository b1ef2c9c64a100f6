#include "units/console/console.h"

#include <algorithm>
#include <cstring>

#include "units/text/fatal_error.h"

namespace units {
namespace {

// How long keyWaiting waits on the terminal before it answers "no key": short
// enough that the clock changes within a second of the minute, long enough that
// the idle loop costs next to nothing.
constexpr int kIdleSliceMs = 40;

constexpr std::size_t kMaxLine = 255;

}  // namespace

Console::Console(ConsoleBackend& backend) : backend_(backend) {}

void Console::setWindow(const Rect& w) {
  if (w.left < 1 || w.top < 1 || w.right > kColumns || w.bottom > kRows || w.left > w.right ||
      w.top > w.bottom) {
    return;
  }
  window_ = w;
  cursorX_ = w.left;
  cursorY_ = w.top;
}

void Console::clearWindow() {
  for (int y = window_.top; y <= window_.bottom; ++y) {
    for (int x = window_.left; x <= window_.right; ++x) screen_.at(x, y) = Cell{' ', attr_};
  }
  cursorX_ = window_.left;
  cursorY_ = window_.top;
}

void Console::clearToLineEnd() {
  for (int x = cursorX_; x <= window_.right; ++x) screen_.at(x, cursorY_) = Cell{' ', attr_};
}

// Column 3 in a window whose left edge is 10 becomes absolute column 12. A target outside the
// window leaves the cursor where it is.
void Console::moveCursor(int column, int row) {
  int x = window_.left + column - 1;
  int y = window_.top + row - 1;
  if (column < 1 || row < 1 || x > window_.right || y > window_.bottom) return;
  cursorX_ = x;
  cursorY_ = y;
}

void Console::write(std::string_view text) {
  for (char c : text) putChar(static_cast<std::uint8_t>(c));
}

void Console::write(char ch) { putChar(static_cast<std::uint8_t>(ch)); }

void Console::writeLine(std::string_view text) {
  write(text);
  putChar(13);
  putChar(10);
}

void Console::putChar(std::uint8_t ch) {
  switch (ch) {
    case 7:
      toBackend([this] { backend_.bell(); });
      return;
    case 8:
      if (cursorX_ > window_.left) --cursorX_;
      return;
    case 10:
      lineFeed();
      return;
    case 13:
      cursorX_ = window_.left;
      return;
    default:
      storeChar(ch);
      return;
  }
}

void Console::writeGlyph(char ch) { storeChar(static_cast<std::uint8_t>(ch)); }

void Console::storeChar(std::uint8_t ch) {
  screen_.at(cursorX_, cursorY_) = Cell{ch, attr_};
  // The wrap happens at once, not at the next character, so filling the bottom right cell already
  // scrolls the window.
  if (++cursorX_ > window_.right) {
    cursorX_ = window_.left;
    lineFeed();
  }
}

void Console::lineFeed() {
  if (cursorY_ < window_.bottom) {
    ++cursorY_;
  } else {
    scrollUp();
  }
}

void Console::scrollUp() {
  // Rows are copied from the top down, so each is read before it is overwritten. The freed bottom
  // row takes the current attribute.
  for (int y = window_.top; y < window_.bottom; ++y) {
    for (int x = window_.left; x <= window_.right; ++x) screen_.at(x, y) = screen_.at(x, y + 1);
  }
  for (int x = window_.left; x <= window_.right; ++x) screen_.at(x, window_.bottom) = Cell{' ', attr_};
}

void Console::setTextColour(DosColour colour) {
  // 0x70 keeps the background bits. With attribute 0x17, Yellow (14) gives 0x10 | 0x0E = 0x1E.
  attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | textAttribute(colour, DosColour::Black));
}

void Console::setBackground(DosColour colour) {
  attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | textAttribute(DosColour::Black, colour));
}

void Console::setTextMode(int mode) {
  mode_ = mode == 7 ? 7 : 3;
  window_ = kWholeScreen;
  attr_ = normalAttr_;
  screen_.cells.fill(Cell{' ', normalAttr_});
  cursorX_ = 1;
  cursorY_ = 1;
}

void Console::syncCursor() {
  screen_.cursorColumn = cursorX_;
  screen_.cursorRow = cursorY_;
}

void Console::present() {
  if (ending_) return;
  syncCursor();
  if (presentedOnce_ && screen_.cursorColumn == presented_.cursorColumn &&
      screen_.cursorRow == presented_.cursorRow && screen_.cursorShape == presented_.cursorShape &&
      std::memcmp(screen_.cells.data(), presented_.cells.data(), sizeof screen_.cells) == 0) {
    return;
  }
  presented_ = screen_;
  presentedOnce_ = true;
  toBackend([this] { backend_.present(screen_); });
}

// A call that may bring an end from outside; none once an end is put off.
template <class Call>
void Console::toBackend(Call call) {
  if (ending_) return;
  try {
    call();
  } catch (const ProgramExit& end) {
    putOffEnd(end);
  }
}

void Console::putOffEnd(const ProgramExit& end) {
  if (!holdsEnd_) throw end;
  backend_.takeTypedKeys(keys_);
  const auto last = std::find_if(keys_.rbegin(), keys_.rend(), holdsEnd_);
  if (last == keys_.rend()) throw end;
  keys_.erase(last.base(), keys_.end());
  ending_ = end.status;
}

Key Console::nextKey() {
  while (keys_.empty()) {
    if (ending_) throw ProgramExit{*ending_};
    present();
    toBackend([this] { backend_.waitForKeys(-1, keys_); });
  }
  Key k = keys_.front();
  keys_.pop_front();
  return k;
}

int Console::readKey() {
  if (pendingScan_ >= 0) {
    int scanCode = pendingScan_;
    pendingScan_ = -1;
    return scanCode;
  }
  Key k = nextKey();
  switch (k.kind) {
    case Key::Kind::Break:
      write("^C");
      // No later wait will show the "^C", so it is presented before the throw.
      present();
      throw ProgramExit{0};
    case Key::Kind::Extended:
      pendingScan_ = k.value;
      return 0;
    case Key::Kind::Char:
      break;
  }
  return k.value;
}

bool Console::keyWaiting() {
  if (pendingScan_ >= 0 || !keys_.empty()) return true;
  if (ending_) throw ProgramExit{*ending_};
  present();
  toBackend([this] { backend_.waitForKeys(kIdleSliceMs, keys_); });
  return !keys_.empty();
}

std::string Console::readLine() {
  std::string line;
  for (;;) {
    int key = readKey();
    if (key == 0) {
      // Takes the scan code that follows the 0. Left pending, the 72 of the Up key would enter the
      // line as 'H'.
      readKey();  // extended keys do nothing in a typed line
      continue;
    }
    if (key == control::kEnter) break;
    if (key == control::kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        write("\b \b");
      }
      continue;
    }
    // A full line drops further characters without echo, so screen and text stay in step; Enter
    // and Backspace still work.
    if (line.size() < kMaxLine) {
      line += static_cast<char>(key);
      write(static_cast<char>(key));
    }
  }
  writeLine();
  return line;
}

void Console::playSignal(std::span<const ToneStep> signal) {
  if (tones_ != nullptr) tones_->play(signal);
}

void Console::pause(int ms) {
  present();
  toBackend([this, ms] { backend_.sleepMs(ms); });
}

std::string Console::rowText(int row) const {
  std::string text;
  for (int x = 1; x <= kColumns; ++x) text += static_cast<char>(screen_.at(x, row).ch);
  return text;
}

}  // namespace units
