// The line editor on a key script. Input: byte 0 picks the window (odd: the
// logger's form window, even: the whole screen), bytes 1 and 2 the cursor's
// column and row in it; then the default text up to the first CR; then the
// keys, where 0 s is the extended key with scan code s, as readKey gives it.
// An Enter ends the script. Properties: the editor returns at the first Enter
// with at most 80 characters, the cursor at the start of a line inside the
// window, and the window as it was.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "units/console/headless_backend.h"
#include "units/console/line_editor.h"

namespace fuzz {
namespace {

constexpr std::uint8_t kEnter = 13;
// The working text holds 255 characters; longer scripts find nothing new, and
// at the bottom right every redraw scrolls the screen, so they only cost time.
constexpr std::size_t kMaxInput = 640;

// Pushes the keys of `script`; returns how many there were up to the first Enter.
std::size_t pushScript(units::HeadlessBackend& backend, std::string_view script) {
  std::size_t keysToEnter = 0;
  bool enterSeen = false;
  for (std::size_t i = 0; i < script.size(); ++i) {
    auto byte = static_cast<std::uint8_t>(script[i]);
    if (byte == 0) {
      if (i + 1 == script.size()) break;
      backend.pushExtended(static_cast<std::uint8_t>(script[++i]));
    } else {
      backend.pushKey(units::Key::plain(byte));
    }
    if (!enterSeen) ++keysToEnter;
    enterSeen = enterSeen || byte == kEnter;
  }
  backend.pushKey(units::Key::plain(kEnter));
  return enterSeen ? keysToEnter : keysToEnter + 1;
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzz;
  if (size < 3 || size > kMaxInput) return 0;
  std::string_view input = asText(data, size);
  units::HeadlessBackend backend;
  units::Console con(backend);
  if (data[0] & 1) con.setWindow({2, 2, 79, 23});
  const int width = con.windowRight() - con.windowLeft() + 1;
  const int height = con.windowBottom() - con.windowTop() + 1;
  con.moveCursor(1 + data[1] % width, 1 + data[2] % height);

  std::string_view rest = input.substr(3);
  std::size_t cr = rest.find('\r');
  std::string_view defaultText = rest.substr(0, cr);
  std::string_view script = cr == std::string_view::npos ? std::string_view() : rest.substr(cr + 1);
  const std::size_t keys = pushScript(backend, script);
  const std::size_t pushed = backend.keysLeft();

  std::string result = units::editLine(con, defaultText);
  FUZZ_CHECK(result.size() <= 80);
  FUZZ_CHECK(pushed - backend.keysLeft() == keys);
  FUZZ_CHECK(con.cursorColumn() == 1);
  FUZZ_CHECK(con.cursorRow() >= 1 && con.cursorRow() <= height);
  FUZZ_CHECK(con.windowRight() - con.windowLeft() + 1 == width);
  return 0;
}
