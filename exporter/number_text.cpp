/*
 * Writes a whole number of any size or sign, padded with zeros, for the cases appendDecimal does
 * not handle inline.
 */
#include "exporter/number_text.h"

namespace exporter {

void appendAnyDecimal(std::string& out, long n, int digits) {
  // Digits from the back of a buffer.
  char text[32];
  char* end = text + sizeof text;
  char* p = end;
  // Subtracting from an unsigned zero gives the magnitude even of the smallest long, whose
  // negation would overflow.
  unsigned long rest = n < 0 ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  do {
    *--p = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  while (end - p < digits && p > text + 1) *--p = '0';
  // The padding stops one place early to leave room for the sign, which does not count as a digit:
  // -5 with three digits gives -005.
  if (n < 0) *--p = '-';
  out.append(p, static_cast<std::size_t>(end - p));
}

}  // namespace exporter
