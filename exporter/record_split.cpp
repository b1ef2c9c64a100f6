#include "exporter/record_split.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "contest/log_record.h"

namespace exporter {
namespace {

using contest::kRecord;
using contest::RecordColumn;

std::string_view column(std::string_view line, RecordColumn c) {
  if (line.size() < c.first) return {};
  return line.substr(c.first - 1, c.width);
}

// The text without the blanks at either end. A column is mostly blanks
// behind its text: those go eight bytes at a time, the last byte that is no
// blank being the highest that differs from a word of blanks.
std::string_view withoutBlanks(std::string_view text) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
  std::size_t end = text.size();
  bool found = false;
  while (std::endian::native == std::endian::little && !found && end >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + end - 8, 8);
    const std::uint64_t differs = word ^ kBlanks;
    found = differs != 0;
    end -= found ? static_cast<std::size_t>(std::countl_zero(differs) / 8) : 8;
  }
  while (!found && end > 0 && text[end - 1] == ' ') --end;
  text = text.substr(0, end);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// Two digits as a number; -1 where either is none.
int twoDigits(const char* p) {
  const unsigned tens = static_cast<unsigned char>(p[0]) - unsigned{'0'};
  const unsigned ones = static_cast<unsigned char>(p[1]) - unsigned{'0'};
  return tens < 10 && ones < 10 ? static_cast<int>(tens * 10 + ones) : -1;
}

bool isLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// "DD.MM.YYYY" and "hh:mm" of a real day and time into the record's `at`
// (made in place, as every line takes it); `noSuchDay` set where both have
// their shape but name no real day or time.
void splitDateTime(ExportRecord& r) {
  r.at.reset();
  r.noSuchDay = false;
  const std::string_view date = r.date, time = r.time;
  if (date.size() != 10 || date[2] != '.' || date[5] != '.' || time.size() != 5 || time[2] != ':') return;
  const int day = twoDigits(&date[0]), month = twoDigits(&date[3]), century = twoDigits(&date[6]),
            years = twoDigits(&date[8]), hour = twoDigits(&time[0]), minute = twoDigits(&time[3]);
  if (day < 0 || month < 0 || century < 0 || years < 0 || hour < 0 || minute < 0) return;
  const int year = century * 100 + years;
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59) {
    r.noSuchDay = true;
    return;
  }
  DateTime& t = r.at.emplace();
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
}

// The day before and the day after, on the real calendar.
void previousDay(DateTime& t) {
  if (--t.day > 0) return;
  if (--t.month == 0) {
    t.month = 12;
    --t.year;
  }
  t.day = daysInMonth(t.year, t.month);
}

void nextDay(DateTime& t) {
  if (++t.day <= daysInMonth(t.year, t.month)) return;
  t.day = 1;
  if (++t.month > 12) {
    t.month = 1;
    ++t.year;
  }
}

// `hours` earlier (-24 to 24), across days, months and years.
DateTime movedBack(DateTime t, int hours) {
  constexpr int kMinutesOfDay = 24 * 60;
  int minutes = t.hour * 60 + t.minute - hours * 60;
  for (; minutes < 0; minutes += kMinutesOfDay) previousDay(t);
  for (; minutes >= kMinutesOfDay; minutes -= kMinutesOfDay) nextDay(t);
  t.hour = minutes / 60;
  t.minute = minutes % 60;
  return t;
}

bool isReport(std::string_view rst) {
  // R 1-5, S 1-9, T 1-9.
  return (rst.size() == 2 || rst.size() == 3) && rst[0] >= '1' && rst[0] <= '5' && rst[1] >= '1' &&
         rst[1] <= '9' && (rst.size() == 2 || (rst[2] >= '1' && rst[2] <= '9'));
}

bool isSerialText(std::string_view digits) {
  if (digits.size() == 3) return digits != "000";
  return digits.size() >= 4 && digits.size() <= 6 && digits[0] != '0';
}

}  // namespace

std::string_view callColumn(std::string_view line) {
  return withoutBlanks(column(contest::withoutDuplicateMark(line), kRecord.call));
}

void assignUpperCase(std::string& out, std::string_view text) {
  out.assign(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

std::optional<long> sentNumberOf(const ExportRecord& r) {
  return r.sentReport ? std::optional<long>(r.sentReport->number) : std::nullopt;
}

bool isCallShape(std::string_view call) {
  if (call.size() < 3 || call.size() > 14 || call.front() == '/' || call.back() == '/') return false;
  bool letter = false, digit = false;
  char before = 0;
  for (char c : call) {
    if (c == '/') {
      if (before == '/') return false;
    } else if (c >= 'A' && c <= 'Z') {
      letter = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else {
      return false;
    }
    before = c;
  }
  return letter && digit;
}

namespace {

// The splits of the reports, made in place where every line takes them.
void sentSplit(std::optional<SplitReport>& out, std::string_view text, int expected) {
  out.reset();
  if (!allDigits(text)) return;
  auto fits = [text](std::size_t rstLength) {
    return text.size() > rstLength && isReport(text.substr(0, rstLength)) &&
           isSerialText(text.substr(rstLength));
  };
  const bool rst = fits(3), rs = fits(2);
  if (!rst && !rs) return;
  // Where both fit (the RS split's serial has four digits or more): the
  // serial equal to the expected one, else the three-digit serial, which far
  // more contacts have.
  std::size_t length = rst ? 3 : 2;
  if (rst && rs && number(text.substr(2)) == expected) length = 2;
  SplitReport& split = out.emplace();
  split.rst = text.substr(0, length);
  split.digits = text.substr(length);
  split.number = number(split.digits);
}

void receivedSplit(std::optional<SplitReport>& out, std::string_view text,
                   std::optional<std::size_t> sentRstLength) {
  out.reset();
  if (!allDigits(text)) return;
  auto fits = [text](std::size_t rstLength) {
    return text.size() >= rstLength + 3 && text.size() <= rstLength + 4 &&
           isReport(text.substr(0, rstLength));
  };
  const bool rst = fits(3), rs = fits(2);
  if (!rst && !rs) return;
  // Where both fit, the sent report's shape decides, as both sides gave
  // alike; with nothing to decide by, the three-digit report, named.
  const std::size_t length = rst && rs ? (sentRstLength == 2u ? 2 : 3) : (rst ? 3 : 2);
  SplitReport& split = out.emplace();
  split.rst = text.substr(0, length);
  split.digits = text.substr(length);
  split.number = number(split.digits);
  split.eitherWay = rst && rs && !sentRstLength;
  split.otherShape = sentRstLength && length != *sentRstLength;
}

}  // namespace

std::optional<SplitReport> splitSentReport(std::string_view text, int expected) {
  std::optional<SplitReport> split;
  sentSplit(split, text, expected);
  return split;
}

std::optional<SplitReport> splitReceivedReport(std::string_view text,
                                               std::optional<std::size_t> sentRstLength) {
  std::optional<SplitReport> split;
  receivedSplit(split, text, sentRstLength);
  return split;
}

ExportRecord splitExportRecord(std::string_view line, int serial, int utcOffsetHours) {
  ExportRecord r;
  splitColumns(r, line, serial);
  splitValues(r, utcOffsetHours);
  return r;
}

// The record's columns split into `r`, every field of it set anew (its
// texts keep the room they had), so that a pass over a log reuses one
// record; then what the columns hold (splitValues).
void splitColumns(ExportRecord& r, std::string_view line, int serial) {
  // Undecided, as a new record is.
  r.kind = RecordKind::Contact;
  r.firstOfStation = 0;
  r.stations = nullptr;
  r.station = 0;
  r.callText.clear();
  r.wwl.clear();
  r.score = r.loggerScore = 0;
  r.scoreDiffers = r.newSquare = r.newCountry = false;
  r.inPeriod = true;
  r.distanceKm.reset();
  r.serial = serial;
  r.line = line;
  // The fields as every reader takes them: never the duplicate mark.
  const std::string_view fields = contest::withoutDuplicateMark(line);
  r.date = withoutBlanks(column(fields, kRecord.date));
  r.time = withoutBlanks(column(fields, kRecord.time));
  r.call = withoutBlanks(column(fields, kRecord.call));
  r.sent = withoutBlanks(column(fields, kRecord.sent));
  r.received = withoutBlanks(column(fields, kRecord.received));
  r.locator = withoutBlanks(column(fields, kRecord.locator));
  r.marked = contest::isDuplicateRecord(line);
  r.rig = contest::recordRig(line);
  r.duplicate = r.marked;
}

void splitValues(ExportRecord& r, int utcOffsetHours) {
  const int serial = r.serial;
  // The points as contest::recordPoints reads them, from the piece alone;
  // set in place, as every optional field of the record.
  const std::optional<long> points = contest::piecePoints(contest::pieceOf(
      contest::withoutDuplicateMark(r.line.substr(0, kRecord.maxLength)), contest::kPointsPiece));
  if (points) {
    r.points.emplace(*points);
  } else {
    r.points.reset();
  }
  splitDateTime(r);
  if (r.at && utcOffsetHours != 0) *r.at = movedBack(*r.at, utcOffsetHours);
  sentSplit(r.sentReport, r.sent, serial);
  receivedSplit(r.receivedReport, r.received,
                r.sentReport ? std::optional<std::size_t>(r.sentReport->rst.size()) : std::nullopt);
}

}  // namespace exporter
