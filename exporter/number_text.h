// Whole numbers as the outside formats write them, appended to a text without
// a copy of their own: the EDI and ADIF writers run this several times for
// every record.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

namespace exporter {

// Any `n`, as appendDecimal writes it.
void appendAnyDecimal(std::string& out, long n, int digits);

// `n` in decimal with at least `digits` digits, leading zeros before it. The
// usual numbers of a record (below 10000, up to four digits) are made here,
// inline.
inline void appendDecimal(std::string& out, long n, int digits = 1) {
  if (n < 0 || n >= 10000 || digits > 4) {
    appendAnyDecimal(out, n, digits);
    return;
  }
  const auto v = static_cast<unsigned>(n);
  const char text[4] = {static_cast<char>('0' + v / 1000), static_cast<char>('0' + v / 100 % 10),
                        static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
  const int length = std::max(v >= 1000 ? 4 : v >= 100 ? 3 : v >= 10 ? 2 : 1, digits);
  out.append(text + 4 - length, static_cast<std::size_t>(length));
}

}  // namespace exporter
