// Whole numbers as the outside formats write them, made without a text of
// their own: the EDI and ADIF writers run this several times for every record.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace exporter {

// "00" to "99", two digits at a time.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// `n` in decimal with at least `digits` digits, leading zeros before it (a
// minus before them for a negative `n`), in a small buffer of its own.
class DecimalText {
 public:
  explicit DecimalText(long n, int digits = 1) {
    char* const end = text_ + sizeof text_;
    char* p = end;
    unsigned long rest = n < 0 ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
    for (; rest >= 100; rest /= 100) {
      p -= 2;
      std::memcpy(p, kDigitPairs + 2 * (rest % 100), 2);
    }
    if (rest >= 10) {
      p -= 2;
      std::memcpy(p, kDigitPairs + 2 * rest, 2);
    } else {
      *--p = static_cast<char>('0' + rest);
    }
    while (end - p < digits && p > text_ + 1) *--p = '0';
    if (n < 0) *--p = '-';
    start_ = static_cast<std::size_t>(p - text_);
  }

  std::string_view text() const { return {text_ + start_, sizeof text_ - start_}; }

 private:
  char text_[24];  // the digits at its end
  std::size_t start_;
};

inline void appendDecimal(std::string& out, long n, int digits = 1) { out += DecimalText(n, digits).text(); }

}  // namespace exporter
