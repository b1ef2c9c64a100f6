// A look opens the log anew each time: on a network file system the open is
// what makes the client ask the server for the file's size and time.
#include "logger/band_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "contest/call_key.h"
#include "contest/locator.h"
#include "contest/log_reader.h"
#include "contest/log_record.h"
#include "contest/scoring.h"
#include "logger/side_file.h"

namespace logger {
namespace {

// Digits at [at, at + n) of `text`; -1 when any is none.
long digitsAt(std::string_view text, std::size_t at, std::size_t n) {
  if (at + n > text.size()) return -1;
  long value = 0;
  for (char c : text.substr(at, n)) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string bandCallKey(std::string_view piece) {
  std::string call;
  for (char c : piece)
    if (c != ' ') call += c;
  call.resize(contest::callKeyLength(call));
  return call;
}

// What stands behind the last line end: more than line ends, blanks and
// end-of-file marks is a line still being written.
bool holdsText(std::string_view rest) {
  return rest.find_first_not_of("\r\n \x1a") != std::string_view::npos;
}

BandLogFault faultOfOpen(SideFileFault fault) {
  switch (fault) {
    case SideFileFault::Missing:
      return BandLogFault::Missing;
    case SideFileFault::Folder:
      return BandLogFault::Folder;
    case SideFileFault::NotAFile:
      return BandLogFault::NotAFile;
    default:
      return BandLogFault::Unreadable;
  }
}

// Reads [from, from + n) of the file; false when a read fails or the file
// ends before (it is being cut: the next look reads it again).
bool readAt(int fd, std::uint64_t from, std::size_t n, std::string& text) {
  text.resize(n);
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, text.data() + got, n - got, static_cast<off_t>(from + got));
    if (r > 0) {
      got += static_cast<std::size_t>(r);
    } else if (r == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

struct FdCloser {
  int fd;
  ~FdCloser() { ::close(fd); }
};

bool sameTime(const std::timespec& a, const std::timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether the byte before `offset` ends a line (or there is none): what was
// taken up to there still stands.
bool lineEndsBefore(int fd, std::uint64_t offset) {
  char c = 0;
  return offset == 0 || (::pread(fd, &c, 1, static_cast<off_t>(offset - 1)) == 1 && c == '\n');
}

}  // namespace

long stampMinute(std::string_view date, std::string_view time) {
  const long day = digitsAt(date, 0, 2), month = digitsAt(date, 3, 2), year = digitsAt(date, 6, 4);
  const long hour = digitsAt(time, 0, 2), minute = digitsAt(time, 3, 2);
  if (date.size() < 10 || date[2] != '.' || date[5] != '.' || time.size() < 5 || time[2] != ':') return -1;
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59)
    return -1;
  // Days from 1 March of year 0, so that February's length falls at the end.
  const long y = month <= 2 ? year - 1 : year;
  const long m = month <= 2 ? month + 9 : month - 3;
  const long days = 365 * y + y / 4 - y / 100 + y / 400 + (153 * m + 2) / 5 + day - 1;
  return (days * 24 + hour) * 60 + minute;
}

long recordMinute(std::string_view record) {
  return stampMinute(contest::pieceOf(record, contest::kRecord.date),
                     contest::pieceOf(record, contest::kRecord.time));
}

void BandRecords::add(std::string_view line) {
  const long minute = recordMinute(line);
  if (minute < 0) {
    if (line.find_first_not_of(' ') != std::string_view::npos) ++noRecord;
    return;
  }
  const long counted = contest::countsAsContact(line) ? contest::recordPoints(line).value_or(0) : 0;
  contacts.push_back({minute, counted});
  points += counted;
  const contest::LogLineFields pieces = contest::splitLogLine(line);
  std::string key = bandCallKey(pieces.call);
  if (key.empty()) return;
  BandCall& call = calls[std::move(key)];
  if (contest::isLocatorShape(pieces.locator) && minute >= call.minute) {
    call.locator = contest::foldLocator(pieces.locator);
    call.minute = minute;
  }
}

const BandCall* BandRecords::find(std::string_view call) const {
  auto it = calls.find(bandCallKey(call));
  return it == calls.end() ? nullptr : &it->second;
}

BandFigures figuresSince(const BandRecords& records, long fromMinute, long nowMinute) {
  BandFigures figures;
  for (auto it = records.contacts.rbegin(); it != records.contacts.rend(); ++it) {
    if (it->minute > nowMinute) continue;
    if (it->minute < fromMinute) break;
    ++figures.contacts;
    figures.points += it->points;
  }
  return figures;
}

BandLog::BandLog(std::filesystem::path path)
    : path_(std::move(path)), records_(std::make_shared<const BandRecords>()) {}

void BandLog::meet(BandLogFault fault) {
  const std::uint32_t bit = 1u << static_cast<unsigned>(fault);
  if ((met_ & bit) != 0) return;
  met_ |= bit;
  newFaults_.push_back(fault);
}

std::vector<BandLogFault> BandLog::takeFaults() { return std::exchange(newFaults_, {}); }

std::optional<BandLog::Clock::time_point> BandLog::checkDue() const {
  if (!partialSince_ || (met_ & (1u << static_cast<unsigned>(BandLogFault::HalfWritten))) != 0)
    return std::nullopt;
  return *partialSince_ + kHalfWrittenGrace;
}

bool BandLog::look(Clock::time_point now) {
  const SideFile file = openSideFile(path_.string());
  if (file.fault != SideFileFault::None) {
    meet(faultOfOpen(file.fault));
    return false;
  }
  const FdCloser closer{file.fd};
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    meet(BandLogFault::Unreadable);
    return false;
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size > kSideFileLimit) {
    meet(BandLogFault::TooLarge);
    return false;
  }
  const units::FileIdentity id{static_cast<unsigned long long>(info.st_dev),
                               static_cast<unsigned long long>(info.st_ino)};
  const bool sameFile = identity_ && *identity_ == id;
  if (sameFile && size == size_ && sameTime(info.st_mtim, mtime_)) {
    notePartial({}, now, false);
    return false;
  }
  // Only a file that changed behind the line end last taken is read from
  // there; one of the same size but another time was rewritten in place.
  const bool tail = sameFile && size != size_ && !provisional_ && lineEndsBefore(file.fd, taken_);
  if ((identity_ && !sameFile) || (sameFile && size != size_ && !tail && !provisional_))
    meet(BandLogFault::Replaced);
  const bool whole = !tail;
  if (!readFile(file.fd, size, whole, now)) return false;
  identity_ = id;
  size_ = size;
  mtime_ = info.st_mtim;
  return true;
}

bool BandLog::readFile(int fd, std::uint64_t size, bool whole, Clock::time_point now) {
  const std::uint64_t from = whole ? 0 : taken_;
  std::string text;
  if (!readAt(fd, from, static_cast<std::size_t>(size - std::min(size, from)), text)) {
    meet(BandLogFault::Unreadable);
    return false;
  }
  if (whole) {
    records_ = std::make_shared<const BandRecords>();
    taken_ = 0;
  }
  takeLines(text, from == 0, now);
  return true;
}

// Takes the complete lines of `text`, which starts at taken_; the first is the
// title when it starts the file. A tail is read behind a line end of its own,
// so that its first bytes are ordinary bytes of a line, as in the whole file
// (a byte order mark counts only in front of the file). Blank lines at the
// end are read again with what follows them.
void BandLog::takeLines(std::string_view text, bool fromStart, Clock::time_point now) {
  const std::size_t lastNewline = text.rfind('\n');
  const std::string_view complete =
      text.substr(0, lastNewline == std::string_view::npos ? 0 : lastNewline + 1);
  std::size_t takenNow = 0;
  if (!complete.empty()) {
    const std::string tail = fromStart ? std::string() : "\n" + std::string(complete);
    const std::string_view read = fromStart ? complete : std::string_view(tail);
    const std::size_t lead = read.size() - complete.size();
    auto next = std::make_shared<BandRecords>(*records_);
    contest::LogReader reader(read);
    std::string_view line;
    std::string held;                // a line is added once the next is read
    bool any = false, first = true;  // the title, or the line end put in front
    while (reader.nextLine(line)) {
      if (std::exchange(first, false)) continue;
      if (std::exchange(any, true)) next->add(held);
      held = line;
    }
    const contest::LogEnd& end = reader.end();
    const auto cut = static_cast<std::size_t>(end.recordsEnd);
    if (any) next->add(held);
    takenNow = cut - std::min(cut, lead);
    // A last line cut by a mark counts, as for every reader; what follows
    // it may make the mark a byte of that line, so it is read again then.
    provisional_ = !end.lineEnded;
    if (provisional_) {
      const std::size_t newline = cut == 0 ? std::string_view::npos : read.rfind('\n', cut - 1);
      takenNow = newline == std::string_view::npos ? 0 : newline + 1 - std::min(newline + 1, lead);
    }
    if (next->noRecord > records_->noRecord) meet(BandLogFault::NoRecord);
    records_ = std::move(next);
  }
  taken_ += takenNow;
  notePartial(text.substr(takenNow), now, true);
}

void BandLog::notePartial(std::string_view rest, Clock::time_point now, bool changed) {
  if (!changed) {
    if (partialSince_ && now - *partialSince_ >= kHalfWrittenGrace) meet(BandLogFault::HalfWritten);
    return;
  }
  partialSince_ = holdsText(rest) ? std::optional(now) : std::nullopt;
}

}  // namespace logger
