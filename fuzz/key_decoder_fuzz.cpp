// The key decoder on terminal bytes with pauses between them. Input: the bytes
// of reads as they stand, except two markers no terminal sends (neither starts
// UTF-8), each of which ends a read: FE t is a pause of t ms (0-255; 0 only
// ends the read), FD a b c d one of any int, little-endian.
// An input of odd length is read as an 8-bit terminal's (Latin-1).
// Properties: a pending sequence always resolves within the timeout, and
// after it nothing is left and no more keys come.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "units/console/key_decoder.h"

namespace fuzz {
namespace {

constexpr std::uint8_t kShortPause = 0xfe;
constexpr std::uint8_t kAnyPause = 0xfd;

void checkKeys(const std::vector<units::Key>& keys) {
  for (const units::Key& k : keys) {
    // An extended key always carries its scan code (0 would read as a prefix).
    FUZZ_CHECK(k.kind != units::Key::Kind::Extended || k.value != 0);
    FUZZ_CHECK(k.kind != units::Key::Kind::Break || k.value == 0);
  }
}

void checkPending(const units::KeyDecoder& d) {
  int left = d.timeoutLeft();
  FUZZ_CHECK(left >= -1 && left <= units::KeyDecoder::kEscapeTimeoutMs);
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzz;
  units::KeyDecoder d;
  d.setLatin1(size % 2 == 1);
  std::size_t readStart = 0;
  for (std::size_t i = 0; i <= size; ++i) {
    const bool shortPause = i + 1 < size && data[i] == kShortPause;
    const bool anyPause = i + 4 < size && data[i] == kAnyPause;
    if (i < size && !shortPause && !anyPause) continue;
    checkKeys(d.read(std::string_view(reinterpret_cast<const char*>(data) + readStart, i - readStart)));
    checkPending(d);
    if (shortPause) {
      checkKeys(d.idle(data[++i]));
    } else if (anyPause) {
      std::uint32_t raw = std::uint32_t{data[i + 1]} | std::uint32_t{data[i + 2]} << 8 |
                          std::uint32_t{data[i + 3]} << 16 | std::uint32_t{data[i + 4]} << 24;
      int ms;
      std::memcpy(&ms, &raw, sizeof ms);
      i += 4;
      checkKeys(d.idle(ms));
    }
    checkPending(d);
    readStart = i + 1;
  }
  int left = d.timeoutLeft();
  if (left >= 0) checkKeys(d.idle(left));
  FUZZ_CHECK(d.timeoutLeft() == -1);
  FUZZ_CHECK(d.idle(1000).empty());
  return 0;
}
