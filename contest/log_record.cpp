#include "contest/log_record.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "contest/number_rule.h"

namespace contest {
namespace {

// The piece of the line in `column`, as far as the line reaches.
std::string_view piece(std::string_view line, RecordColumn column) {
  if (line.size() < column.first) return {};
  return line.substr(column.first - 1, column.width);
}

// The piece (at most eight characters) without its blanks. In a record the
// non-blank ones stand together (right-aligned digits), and then a word
// operation finds them; only other pieces need the character loop.
void removeBlanks(std::string_view piece, std::string& out) {
  const std::size_t n = piece.size();
  if (n >= 4 && n <= 8 && std::endian::native == std::endian::little) {
    // Two fixed-size loads that overlap, rather than a copy of variable length
    // into the word, which the processor cannot forward to the load after it.
    std::uint32_t low, high;
    std::memcpy(&low, piece.data(), 4);
    std::memcpy(&high, piece.data() + n - 4, 4);
    std::uint64_t word = low | static_cast<std::uint64_t>(high) << (8 * (n - 4));
    if (n < 8) word |= 0x2020202020202020ull << (8 * n);  // a short piece filled up with blanks
    std::uint64_t x = word ^ 0x2020202020202020ull;       // blanks become zero bytes
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    // High bit of each byte set exactly where x has a non-zero byte.
    std::uint64_t nonBlank = (((x & kLow7) + kLow7) | x) & ~kLow7;
    if (nonBlank == 0) {
      out.clear();
      return;
    }
    int first = std::countr_zero(nonBlank) / 8;
    int last = 7 - std::countl_zero(nonBlank) / 8;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    std::uint64_t run = (kHigh << (8 * first)) & (kHigh >> (8 * (7 - last)));
    if (nonBlank == run) {
      // last >= first here; the mask only tells the compiler it is 1 to 8.
      out.assign(piece.data() + first, (static_cast<std::size_t>(last - first) & 7u) + 1);
      return;
    }
  }
  out.clear();
  for (char c : piece) {
    if (c != ' ') out += c;
  }
}
static_assert(kPointsPiece.width <= 8, "removeBlanks takes at most eight characters in one word");

void cutToMaxLength(std::string& record) {
  if (record.size() > kRecord.maxLength) record.resize(kRecord.maxLength);
}

}  // namespace

std::string padToColumn(std::string text, RecordColumn column) {
  if (text.size() < column.width) text.append(column.width - text.size(), ' ');
  return text;
}

std::string alignInColumn(std::string text, RecordColumn column) {
  if (text.size() < column.width) text.insert(0, column.width - text.size(), ' ');
  return text;
}

std::string joinRecord(const RecordFields& f) {
  std::string record;
  for (std::string_view field : {f.date, f.time, f.call, f.sent, f.received, f.locator, f.pointsText}) {
    record.append(field);
  }
  cutToMaxLength(record);
  if (f.duplicate) {
    record.append(kDuplicateMark);
    cutToMaxLength(record);
  }
  return record;
}

bool isDuplicateRecord(std::string_view record) { return record.ends_with(kDuplicateMark); }

void splitLogLine(std::string_view line, LogLineFields& fields) {
  line = line.substr(0, kRecord.maxLength);
  fields.call = piece(line, kCallPiece);
  fields.locator = piece(line, kLocatorPiece);
  removeBlanks(piece(line, kPointsPiece), fields.pointsText);
}

LogLineFields splitLogLine(std::string_view line) {
  LogLineFields fields;
  splitLogLine(line, fields);
  return fields;
}

std::optional<long> pointsValueByRule(std::string_view pointsText) {
  // Blanks are gone already; the conversion would skip leading ones, but a
  // text that was all blanks must not convert, and it is empty by now.
  if (pointsText.empty()) return std::nullopt;
  NumberConversion n = convertNumber(pointsText);
  if (n.errorPosition != 0) return std::nullopt;
  return n.value;
}

std::optional<long> recordPoints(std::string_view record) {
  return pointsValue(splitLogLine(record).pointsText);
}

}  // namespace contest
