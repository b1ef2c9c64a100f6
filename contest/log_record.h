// The log record: its columns as one table, the padding of a field to its
// column, the joining of the fields into a record, and the pieces the readers
// take from a line. Columns are counted from 1. Every writer, reader and test
// builder of records goes through this table. Pure functions on CP437 texts.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace contest {

struct RecordColumn {
  std::size_t first;  // from 1
  std::size_t width;
  constexpr std::size_t last() const { return first + width - 1; }
  constexpr std::size_t next() const { return first + width; }
};

// The columns of a record. A field that holds no value is blank in its
// columns, or missing at the end of the record.
struct RecordLayout {
  RecordColumn date;           // "DD.MM.YYYY" and two blanks
  RecordColumn time;           // "hh:mm" and three blanks
  RecordColumn call;           // the partner's call, blanks up to the width
  RecordColumn sent;           // report and serial number, blanks up to the width
  RecordColumn received;       // report and the partner's serial number
  RecordColumn locator;        // the six characters and three blanks
  RecordColumn points;         // right-aligned
  RecordColumn duplicateMark;  // only for a duplicate
  // The rig's frequency and mode at the commit, where a rig gave them: the
  // kHz right-aligned in eight columns and the mode's letter (rigModes).
  // Behind every column a reader of the record's first 71 columns takes, so
  // those read every record as before; a record with them has the duplicate
  // mark's columns blank where it is no duplicate.
  RecordColumn rig;
  std::size_t maxLength;  // of a record, and of a line as the readers take it
};

inline constexpr RecordLayout kRecord{
    .date = {1, 12},
    .time = {13, 8},
    .call = {21, 17},
    .sent = {38, 8},
    .received = {46, 8},
    .locator = {54, 9},
    .points = {63, 5},
    .duplicateMark = {68, 4},
    .rig = {72, 9},
    .maxLength = 80,
};
static_assert(kRecord.time.first == kRecord.date.next() && kRecord.call.first == kRecord.time.next() &&
              kRecord.sent.first == kRecord.call.next() && kRecord.received.first == kRecord.sent.next() &&
              kRecord.locator.first == kRecord.received.next() &&
              kRecord.points.first == kRecord.locator.next() &&
              kRecord.duplicateMark.first == kRecord.points.next() &&
              kRecord.rig.first == kRecord.duplicateMark.next() && kRecord.rig.last() <= kRecord.maxLength);

inline constexpr std::string_view kDuplicateMark = "   *";
static_assert(kDuplicateMark.size() == kRecord.duplicateMark.width);

inline constexpr std::size_t kLocatorLength = 6;

// The pieces a reader takes: the call column, the locator without its blanks,
// and the points with the two blanks before them and the column after them.
// They are taken from the record without its duplicate mark, so the mark is
// never part of a piece, wherever the record ends.
inline constexpr RecordColumn kCallPiece = kRecord.call;
inline constexpr RecordColumn kLocatorPiece{kRecord.locator.first, kLocatorLength};
inline constexpr RecordColumn kPointsPiece{kRecord.points.first - 2, kRecord.points.width + 3};
static_assert(kPointsPiece.last() < kRecord.duplicateMark.last());

// `text` followed by blanks up to the column's width; a longer text stays whole.
std::string padToColumn(std::string text, RecordColumn column);

// `text` behind blanks up to the column's width; a longer text stays whole.
std::string alignInColumn(std::string text, RecordColumn column);

// The fields of one record, each already padded to its column (or empty).
struct RecordFields {
  std::string_view date{}, time{}, call{}, sent{}, received{}, locator{}, pointsText{};
  bool duplicate = false;
  std::string_view rig{};  // rigText, or empty without a rig
};

// A rig's mode as the record keeps it: one letter, with the names a rig gives
// for it and what the outside formats call it.
struct RigMode {
  std::string_view rigNames;  // hamlib's, blank-separated: "USB LSB"
  std::string_view adif;      // ADIF MODE
  char letter;
  bool phone;  // a report of two digits (RS), else three (RST)
};
extern const RigMode kRigModes[7];

// The frequency and mode of a contact, as the rig gave them at the commit.
struct RigStamp {
  long kHz = 0;
  const RigMode* mode = nullptr;  // none: a mode the table does not know
};

// "  144300S": the kHz in eight columns and the mode's letter (a blank for a
// mode not in the table); empty for a frequency that does not fit.
std::string rigText(long kHz, std::string_view rigMode);

// The rig columns of a record; none in a record without them.
std::optional<RigStamp> recordRig(std::string_view record);

// The record without its rig columns: what every reader of the columns up to
// the duplicate mark takes.
constexpr std::string_view withoutRigColumns(std::string_view record) {
  return record.size() > kRecord.duplicateMark.last() ? record.substr(0, kRecord.duplicateMark.last())
                                                      : record;
}

// The fields one after the other, cut to the maximum length; then the
// duplicate mark for a duplicate, cut again. An empty field before a filled
// one is written as blanks of its width, so every field stands in its columns;
// empty fields at the end are left out.
std::string joinRecord(const RecordFields& fields);

// A serial number as the sent report carries it and every program writes it:
// three digits with leading zeros, all digits from 1000 on (and below 0).
std::string serialText(long number);

// A record of a duplicate contact ends in the duplicate mark, before its rig
// columns where it has them.
bool isDuplicateRecord(std::string_view record);

// The record without the duplicate mark it ends in. A record whose last
// fields were left empty is shorter, and its mark stands further left: in a
// duplicate logged before any locator it takes the locator's columns.
constexpr std::string_view withoutDuplicateMark(std::string_view record) {
  record = withoutRigColumns(record);
  if (record.ends_with(kDuplicateMark)) record.remove_suffix(kDuplicateMark.size());
  return record;
}

// The three pieces of a log line that the evaluation reads, as they stand in
// the line: the call piece with its blanks, the locator piece, and the points
// piece, whose blanks the points rule removes (linePoints). They refer to the
// line, which must outlive them.
struct LogLineFields {
  std::string_view call, locator, points;
};

// The piece of `line` in `column`, as far as the line reaches.
constexpr std::string_view pieceOf(std::string_view line, RecordColumn column) {
  if (line.size() < column.first) return {};
  return line.substr(column.first - 1, column.width);
}

// The pieces of `line` cut to the maximum length, without its duplicate mark;
// a piece that reaches past the end of what is left is shorter or empty.
constexpr LogLineFields splitLogLine(std::string_view line) {
  line = withoutDuplicateMark(line.substr(0, kRecord.maxLength));
  return {pieceOf(line, kCallPiece), pieceOf(line, kLocatorPiece), pieceOf(line, kPointsPiece)};
}

// The points piece with every blank removed.
std::string pointsText(const LogLineFields& fields);

// The points of a points piece by the rule, for any piece: pointsValue of the
// piece without its blanks.
std::optional<long> piecePointsByRule(std::string_view pointsPiece);

// The same, with the piece of a record (blanks, then one to eight digits,
// then blanks) read here in one word, inline, since it runs for every line.
inline std::optional<long> piecePoints(std::string_view pointsPiece) {
  const std::size_t n = pointsPiece.size();
  if (std::endian::native == std::endian::little && n >= 4 && n <= 8) {
    // Two fixed-size loads that overlap, rather than a copy of variable length
    // into the word, which the processor cannot forward to the load after it.
    std::uint32_t low, high;
    std::memcpy(&low, pointsPiece.data(), 4);
    std::memcpy(&high, pointsPiece.data() + n - 4, 4);
    std::uint64_t word = low | static_cast<std::uint64_t>(high) << (8 * (n - 4));
    if (n < 8) word |= 0x2020202020202020ull << (8 * n);  // a short piece filled up with blanks
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;
    constexpr std::uint64_t kBlanks = 0x2020202020202020ull, kZeros = 0x3030303030303030ull;
    std::uint64_t x = word ^ kBlanks;
    std::uint64_t nonBlank = (((x & kLow7) + kLow7) | x) & ~kLow7;  // high bit of each non-blank byte
    if (nonBlank == 0) return std::nullopt;                         // all blanks: no text, no number
    const int first = std::countr_zero(nonBlank) / 8, afterLast = std::countl_zero(nonBlank) / 8;
    const std::uint64_t run = (~0ull << (8 * first)) & (~0ull >> (8 * afterLast));
    // The run's bytes, '0' everywhere else; digits when no byte is above 7Fh,
    // below '0' or above '9'.
    const std::uint64_t digits = (word & run) | (kZeros & ~run);
    if (nonBlank == (run & kHigh) &&
        ((digits | (digits - kZeros) | (digits + 0x4646464646464646ull)) & kHigh) == 0) {
      // The digits moved to the end of the word, '0's before them, and the
      // eight digits combined in pairs, fours and eights.
      const int shift = 8 * afterLast;
      std::uint64_t v = ((digits << shift) | (kZeros & ((1ull << shift) - 1))) - kZeros;
      v = v * 10 + (v >> 8);
      v = ((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
           ((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
          32;
      return static_cast<long>(v);
    }
  }
  return piecePointsByRule(pointsPiece);
}

// The points of a line by the number rule (contest/number_rule.h): the whole
// number that pointsText holds (an optional sign, then decimal digits or "$"
// and hexadecimal digits), or nothing when it is empty or holds anything else.
std::optional<long> pointsValueByRule(std::string_view pointsText);

// The same, with the common case of one to nine plain digits (which cannot
// leave the range) taken here, inline, since it runs for every line.
inline std::optional<long> pointsValue(std::string_view pointsText) {
  if (!pointsText.empty() && pointsText.size() <= 9) {
    long value = 0;
    bool digits = true;
    for (char c : pointsText) {
      digits = digits && c >= '0' && c <= '9';
      value = value * 10 + (c - '0');
    }
    if (digits) return value;
  }
  return pointsValueByRule(pointsText);
}

// The points of a line by the rule: nothing when its points piece is empty or
// not a number.
inline std::optional<long> linePoints(const LogLineFields& fields) { return piecePoints(fields.points); }

// The same for a whole record.
std::optional<long> recordPoints(std::string_view record);

}  // namespace contest
