#include "units/console/console.h"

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

void Console::setWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kColumns || bottom > kRows || left > right || top > bottom) return;
  winLeft_ = left;
  winTop_ = top;
  winRight_ = right;
  winBottom_ = bottom;
  cursorX_ = left;
  cursorY_ = top;
}

void Console::clearWindow() {
  for (int y = winTop_; y <= winBottom_; ++y) {
    for (int x = winLeft_; x <= winRight_; ++x) screen_.at(x, y) = Cell{' ', attr_};
  }
  cursorX_ = winLeft_;
  cursorY_ = winTop_;
}

void Console::clearToLineEnd() {
  for (int x = cursorX_; x <= winRight_; ++x) screen_.at(x, cursorY_) = Cell{' ', attr_};
}

void Console::moveCursor(int column, int row) {
  int x = winLeft_ + column - 1;
  int y = winTop_ + row - 1;
  if (column < 1 || row < 1 || x > winRight_ || y > winBottom_) return;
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
      backend_.bell();
      return;
    case 8:
      if (cursorX_ > winLeft_) --cursorX_;
      return;
    case 10:
      lineFeed();
      return;
    case 13:
      cursorX_ = winLeft_;
      return;
    default:
      storeChar(ch);
      return;
  }
}

void Console::writeGlyph(char ch) { storeChar(static_cast<std::uint8_t>(ch)); }

void Console::storeChar(std::uint8_t ch) {
  screen_.at(cursorX_, cursorY_) = Cell{ch, attr_};
  if (++cursorX_ > winRight_) {
    cursorX_ = winLeft_;
    lineFeed();
  }
}

void Console::lineFeed() {
  if (cursorY_ < winBottom_) {
    ++cursorY_;
  } else {
    scrollUp();
  }
}

void Console::scrollUp() {
  for (int y = winTop_; y < winBottom_; ++y) {
    for (int x = winLeft_; x <= winRight_; ++x) screen_.at(x, y) = screen_.at(x, y + 1);
  }
  for (int x = winLeft_; x <= winRight_; ++x) screen_.at(x, winBottom_) = Cell{' ', attr_};
}

void Console::setTextColour(int colour) {
  auto fg = static_cast<std::uint8_t>(colour & 0x0F);
  if (colour >= 16) fg |= 0x80;
  attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | fg);
}

void Console::setBackground(int colour) {
  attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | ((colour & 0x07) << 4));
}

void Console::setTextMode(int mode) {
  mode_ = mode == 7 ? 7 : 3;
  winLeft_ = 1;
  winTop_ = 1;
  winRight_ = kColumns;
  winBottom_ = kRows;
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
  syncCursor();
  if (presentedOnce_ && screen_.cursorColumn == presented_.cursorColumn &&
      screen_.cursorRow == presented_.cursorRow && screen_.cursorShape == presented_.cursorShape &&
      std::memcmp(screen_.cells.data(), presented_.cells.data(), sizeof screen_.cells) == 0) {
    return;
  }
  presented_ = screen_;
  presentedOnce_ = true;
  backend_.present(screen_);
}

Key Console::nextKey() {
  while (keys_.empty()) {
    present();
    backend_.waitForKeys(-1, keys_);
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
  present();
  backend_.waitForKeys(kIdleSliceMs, keys_);
  return !keys_.empty();
}

std::string Console::readLine() {
  std::string line;
  for (;;) {
    int key = readKey();
    if (key == 0) {
      readKey();  // extended keys do nothing in a typed line
      continue;
    }
    if (key == 13) break;
    if (key == 8) {
      if (!line.empty()) {
        line.pop_back();
        write("\b \b");
      }
      continue;
    }
    if (line.size() < kMaxLine) {
      line += static_cast<char>(key);
      write(static_cast<char>(key));
    }
  }
  writeLine();
  return line;
}

void Console::startTone(int hz) {
  if (hz <= 18 || tones_ == nullptr) return;
  tones_->startTone(hz);
}

void Console::stopTone() {
  if (tones_ != nullptr) tones_->stopTone();
}

void Console::pause(int ms) {
  present();
  backend_.sleepMs(ms);
}

std::string Console::rowText(int row) const {
  std::string text;
  for (int x = 1; x <= kColumns; ++x) text += static_cast<char>(screen_.at(x, row).ch);
  return text;
}

}  // namespace units
