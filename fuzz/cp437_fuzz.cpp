// The CP437/UTF-8 converters on any bytes. Properties: UTF-8 read as CP437 is
// never longer than it was; CP437 written as UTF-8 is valid UTF-8 and reads
// back to the same bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "units/text/cp437.h"

namespace fuzz {
namespace {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<std::uint8_t>(text[i]);
    int more = lead < 0x80                    ? 0
               : lead >= 0xc2 && lead <= 0xdf ? 1
               : lead >= 0xe0 && lead <= 0xef ? 2
               : lead >= 0xf0 && lead <= 0xf4 ? 3
                                              : -1;
    if (more < 0 || text.size() - i <= static_cast<std::size_t>(more)) return false;
    char32_t ch = more == 0 ? lead : lead & (0x3f >> more);
    for (int k = 1; k <= more; ++k) {
      auto next = static_cast<std::uint8_t>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xc0) != 0x80) return false;
      ch = (ch << 6) | (next & 0x3f);
    }
    constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (ch < kMinimum[more] || (ch >= 0xd800 && ch <= 0xdfff) || ch > 0x10ffff) return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzz;
  std::string_view input = asText(data, size);
  FUZZ_CHECK(units::utf8ToCp437(input).size() <= input.size());
  std::string utf8 = units::cp437ToUtf8(input);
  FUZZ_CHECK(isValidUtf8(utf8));
  FUZZ_CHECK(units::utf8ToCp437(utf8) == input);
  return 0;
}
