#include "contest/log_record.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#include "contest/number_rule.h"

namespace contest {
namespace {

// Where the non-blank characters of a piece of at most eight characters
// stand, when they stand together: [first, first + length). In a record they
// do (right-aligned digits), and a word operation finds them. nullopt for a
// piece that needs the character loop.
struct Run {
  std::size_t first = 0, length = 0;  // length 0: all blanks
};

std::optional<Run> nonBlankRun(std::string_view piece) {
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
    if (nonBlank == 0) return Run{};
    int first = std::countr_zero(nonBlank) / 8;
    int last = 7 - std::countl_zero(nonBlank) / 8;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    std::uint64_t run = (kHigh << (8 * first)) & (kHigh >> (8 * (7 - last)));
    // last >= first here; the mask only tells the compiler it is 1 to 8.
    if (nonBlank == run)
      return Run{static_cast<std::size_t>(first), (static_cast<std::size_t>(last - first) & 7u) + 1};
  }
  return std::nullopt;
}
static_assert(kPointsPiece.width <= 8, "nonBlankRun takes at most eight characters in one word");

// The piece without its blanks.
void removeBlanks(std::string_view piece, std::string& out) {
  if (std::optional<Run> run = nonBlankRun(piece)) {
    out.assign(piece.substr(run->first, run->length));
    return;
  }
  out.clear();
  for (char c : piece) {
    if (c != ' ') out += c;
  }
}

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
  const std::pair<std::string_view, RecordColumn> fields[] = {
      {f.date, kRecord.date},         {f.time, kRecord.time},         {f.call, kRecord.call},
      {f.sent, kRecord.sent},         {f.received, kRecord.received}, {f.locator, kRecord.locator},
      {f.pointsText, kRecord.points},
  };
  std::size_t used = std::size(fields);
  while (used > 0 && fields[used - 1].first.empty()) --used;
  std::string record;
  for (std::size_t i = 0; i < used; ++i) {
    // An empty field before a filled one keeps its columns as blanks, so the
    // fields after it stay where every reader takes them.
    const auto& [text, column] = fields[i];
    if (text.empty()) {
      record.append(column.width, ' ');
    } else {
      record.append(text);
    }
  }
  cutToMaxLength(record);
  if (!f.rig.empty()) {
    // The rig's columns stand behind the mark's, blank for a contact.
    record.resize(kRecord.duplicateMark.first - 1, ' ');
    record.append(f.duplicate ? kDuplicateMark : std::string_view("    "));
    record.append(f.rig.substr(0, kRecord.rig.width));
    return record;
  }
  if (f.duplicate) {
    record.append(kDuplicateMark);
    cutToMaxLength(record);
  }
  return record;
}

const RigMode kRigModes[7] = {
    {"USB LSB SSB", "SSB", 'S', true},  {"CW CWR", "CW", 'C', false},
    {"FM WFM FMN", "FM", 'F', true},    {"AM AMS SAM", "AM", 'A', true},
    {"RTTY RTTYR", "RTTY", 'R', false}, {"PKTUSB PKTLSB PKTFM PKTAM", "PKT", 'D', false},
    {"SSTV", "SSTV", 'T', true},
};

namespace {

const RigMode* rigModeNamed(std::string_view name) {
  for (const RigMode& m : kRigModes) {
    std::string_view names = m.rigNames;
    while (!names.empty()) {
      const std::size_t blank = names.find(' ');
      if (names.substr(0, blank) == name) return &m;
      names = blank == std::string_view::npos ? std::string_view() : names.substr(blank + 1);
    }
  }
  return nullptr;
}

}  // namespace

std::string rigText(long kHz, std::string_view rigMode) {
  const std::size_t digits = kRecord.rig.width - 1;
  std::string number = std::to_string(kHz);
  if (kHz <= 0 || number.size() > digits) return {};
  const RigMode* mode = rigModeNamed(rigMode);
  return std::string(digits - number.size(), ' ') + number + (mode != nullptr ? mode->letter : ' ');
}

std::optional<RigStamp> recordRig(std::string_view record) {
  const std::string_view piece = pieceOf(record.substr(0, kRecord.maxLength), kRecord.rig);
  if (piece.size() != kRecord.rig.width) return std::nullopt;
  long kHz = 0;
  bool digit = false;
  for (char c : piece.substr(0, kRecord.rig.width - 1)) {
    if (c == ' ' && !digit) continue;
    if (c < '0' || c > '9') return std::nullopt;
    digit = true;
    kHz = kHz * 10 + (c - '0');
  }
  if (!digit || kHz == 0) return std::nullopt;
  RigStamp stamp{kHz, nullptr};
  for (const RigMode& m : kRigModes) {
    if (m.letter == piece.back()) stamp.mode = &m;
  }
  return stamp;
}

std::string serialText(long number) {
  std::string text = std::to_string(number);
  if (number >= 0 && number < 100) text.insert(0, number < 10 ? "00" : "0");
  return text;
}

bool isDuplicateRecord(std::string_view record) {
  return withoutRigColumns(record).ends_with(kDuplicateMark);
}

std::string pointsText(const LogLineFields& fields) {
  std::string text;
  removeBlanks(fields.points, text);
  return text;
}

std::optional<long> piecePointsByRule(std::string_view pointsPiece) {
  if (std::optional<Run> run = nonBlankRun(pointsPiece))
    return pointsValue(pointsPiece.substr(run->first, run->length));
  std::string text;
  removeBlanks(pointsPiece, text);
  return pointsValue(text);
}

std::optional<long> pointsValueByRule(std::string_view pointsText) {
  // Blanks are gone already; the conversion would skip leading ones, but a
  // text that was all blanks must not convert, and it is empty by now.
  if (pointsText.empty()) return std::nullopt;
  NumberConversion n = convertNumber(pointsText);
  if (n.errorPosition != 0) return std::nullopt;
  return n.value;
}

std::optional<long> recordPoints(std::string_view record) { return linePoints(splitLogLine(record)); }

}  // namespace contest
