// Whole numbers as the outside formats write them, appended to a text without
// a copy of their own: the EDI and ADIF writers run this several times for
// every record.
#pragma once

#include <string>

namespace exporter {

// `n` in decimal with at least `digits` digits, leading zeros before it.
void appendDecimal(std::string& out, long n, int digits = 1);

}  // namespace exporter
