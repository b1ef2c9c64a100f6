// The buffer holds the unread bytes in [begin_, stop_); a line that does not
// fit in it is kept up to its cut and the rest skipped as it streams past.
// Nothing at or beyond logEnd_.recordsEnd is read.
#include "contest/log_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "units/files/file_io.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace contest {
namespace {

constexpr std::size_t kBlockSize = 1 << 16;
constexpr char kEndOfFileMark = '\x1a';  // Ctrl+Z

// A byte that ends the log when nothing but line ends, blanks and such bytes
// follow it: the DOS mark, or a NUL, which is what an append cut short by a
// crash leaves on some file systems (and what a sparse file reads as).
bool endsTheLog(char c) { return c == kEndOfFileMark || c == '\0'; }
constexpr std::uint64_t kNone = ~std::uint64_t{0};

// The end of a log: the stretch behind its last byte that counts holds only
// line ends, blanks and end marks. Scanned from the back, block by
// block.
struct Tail {
  std::uint64_t firstMark = kNone;     // the first mark in the stretch
  std::uint64_t firstNewline = kNone;  // the first LF in it: the end of the last line that counts

  // Scans the bytes at [base, base + n) from the back; true once a byte that
  // counts is found.
  bool scan(const char* bytes, std::size_t n, std::uint64_t base) {
    for (std::size_t i = n; i-- > 0;) {
      const char c = bytes[i];
      if (c == '\n') {
        firstNewline = base + i;
      } else if (endsTheLog(c)) {
        firstMark = base + i;
      } else if (c != '\r' && c != ' ') {
        return true;
      }
    }
    return false;
  }

  // Where the records end: after the line end of the last line that counts,
  // or at the mark that cuts it.
  LogEnd end(std::uint64_t size) const {
    const std::uint64_t cut = firstMark != kNone ? firstMark : size;
    const bool ended = firstNewline != kNone && firstNewline < cut;
    return {size, ended ? firstNewline + 1 : cut, ended};
  }
};

// Whether a line begins as every record does, with the date and time of its
// contact ("06.06.2026  14:30"): no title line looks like that.
bool startsWithStamp(std::string_view line) {
  constexpr std::string_view kStamp = "99.99.9999  99:99";
  static_assert(kStamp.size() == kRecord.time.first + 4);
  if (line.size() < kStamp.size()) return false;
  return std::equal(kStamp.begin(), kStamp.end(), line.begin(), [](char pattern, char c) {
    return pattern == '9' ? c >= '0' && c <= '9' : c == pattern;
  });
}

}  // namespace

LogReader::LogReader(const std::string& path, std::size_t maxLength)
    : path_(path), maxLength_(maxLength), fd_(units::openForReading(path)), buffer_(kBlockSize) {
  data_ = buffer_.data();
  try {
    findRecordsEnd();
    skipByteOrderMarks();
  } catch (...) {
    ::close(std::exchange(fd_, -1));
    throw;
  }
}

LogReader::LogReader(std::string_view text, std::size_t maxLength)
    : maxLength_(maxLength), data_(text.empty() ? "" : text.data()), atEnd_(true) {
  Tail tail;
  tail.scan(text.data(), text.size(), 0);
  logEnd_ = tail.end(text.size());
  while (!logEnd_.lineEnded && logEnd_.recordsEnd > 0 && text[logEnd_.recordsEnd - 1] == '\r')
    --logEnd_.recordsEnd;
  offset_ = logEnd_.recordsEnd;
  stop_ = static_cast<std::size_t>(logEnd_.recordsEnd);
  skipByteOrderMarks();
}

LogReader::~LogReader() {
  if (fd_ >= 0) ::close(fd_);
}

void LogReader::findRecordsEnd() {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) throw units::fileError(path_, units::FileAction::Read, errno);
  const auto size = static_cast<std::uint64_t>(info.st_size);
  Tail tail;
  for (std::uint64_t at = size; at > 0;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(at, buffer_.size()));
    at -= n;
    std::size_t got = 0;
    while (got < n) {
      ssize_t r = ::pread(fd_, buffer_.data() + got, n - got, static_cast<off_t>(at + got));
      if (r > 0) {
        got += static_cast<std::size_t>(r);
      } else if (r == 0) {
        throw units::fileError(path_, units::FileAction::Read, EIO);  // shorter than it was a moment ago
      } else if (errno != EINTR) {
        throw units::fileError(path_, units::FileAction::Read, errno);
      }
    }
    if (tail.scan(buffer_.data(), n, at)) break;
  }
  logEnd_ = tail.end(size);
  while (!logEnd_.lineEnded && logEnd_.recordsEnd > 0 && byteAt(logEnd_.recordsEnd - 1) == '\r')
    --logEnd_.recordsEnd;
}

char LogReader::byteAt(std::uint64_t offset) {
  char c = 0;
  for (;;) {
    ssize_t r = ::pread(fd_, &c, 1, static_cast<off_t>(offset));
    if (r == 1) return c;
    if (r == 0)
      throw units::fileError(path_, units::FileAction::Read, EIO);  // shorter than it was a moment ago
    if (errno != EINTR) throw units::fileError(path_, units::FileAction::Read, errno);
  }
}

// What a Windows editor puts in front of the file is no part of its first line.
void LogReader::skipByteOrderMarks() {
  const std::string_view mark = units::kUtf8ByteOrderMark;
  for (;;) {
    while (stop_ - begin_ < mark.size() && fill()) {
    }
    if (!std::string_view(data_ + begin_, stop_ - begin_).starts_with(mark)) return;
    begin_ += mark.size();
  }
}

// Closed as soon as the end is read, so that a failing close is reported like
// a failing read rather than lost in the destructor.
void LogReader::closeAtEnd() {
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) throw units::fileError(path_, units::FileAction::Read, errno);
}

// Moves the unread bytes to the front and reads more behind them, up to where
// the records end; false when nothing more came.
bool LogReader::fill() {
  if (atEnd_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, stop_ - begin_);
    stop_ -= begin_;
    begin_ = 0;
  }
  for (;;) {
    const auto wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(buffer_.size() - stop_, logEnd_.recordsEnd - offset_));
    if (wanted == 0) {
      atEnd_ = true;
      closeAtEnd();
      return false;
    }
    ssize_t n = ::read(fd_, buffer_.data() + stop_, wanted);
    if (n > 0) {
      stop_ += static_cast<std::size_t>(n);
      offset_ += static_cast<std::uint64_t>(n);
      if (offset_ == logEnd_.recordsEnd) {
        atEnd_ = true;
        closeAtEnd();
      }
      return true;
    }
    if (n == 0)
      throw units::fileError(path_, units::FileAction::Read, EIO);  // shorter than it was a moment ago
    if (errno != EINTR) throw units::fileError(path_, units::FileAction::Read, errno);
  }
}

// A line that lies whole in the buffer is handed out where it stands; one that
// crosses the buffer's end is pieced together up to its cut; what lies beyond
// only tells whether the CRs at its end are part of the line end.
bool LogReader::nextLine(std::string_view& line) {
  if (start_ != Start::Done) return startLines(line);
  return readLine(line);
}

// The title, or for an untitled log an empty title and then its first line.
bool LogReader::startLines(std::string_view& line) {
  if (start_ == Start::HeldRecord) {
    start_ = Start::Done;
    line = heldRecord_;
    return true;
  }
  start_ = Start::Done;
  if (!readLine(line)) return false;
  if (startsWithStamp(line)) {
    untitled_ = true;
    // A line of a text in memory stays where it is; one of a file's buffer
    // would be overwritten by the next read.
    heldRecord_ = line;
    if (!path_.empty()) heldRecord_ = heldCopy_ = line;
    start_ = Start::HeldRecord;
    line = {};
  }
  return true;
}

bool LogReader::readLine(std::string_view& line) {
  const std::size_t maxLength = maxLength_;
  // The usual line, whole in the buffer.
  const char* at = data_ + begin_;
  if (const void* found = std::memchr(at, '\n', stop_ - begin_)) {
    auto length = static_cast<std::size_t>(static_cast<const char*>(found) - at);
    begin_ += length + 1;
    while (length > 0 && at[length - 1] == '\r') --length;
    line = std::string_view(at, std::min(length, maxLength));
    return true;
  }
  bool pieced = false, any = false;
  bool textBeyond = false;  // the pieced line holds more than CRs after its cut
  pieced_.clear();
  for (;;) {
    const char* start = data_ + begin_;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', stop_ - begin_));
    std::size_t length = newline != nullptr ? static_cast<std::size_t>(newline - start) : stop_ - begin_;
    any = any || length > 0 || newline != nullptr;
    if (newline != nullptr && !pieced) {
      line = std::string_view(start, length);
      begin_ += length + 1;
      break;
    }
    if (!pieced && atEnd_) {
      // The last line, without its line end, whole where it stands.
      line = std::string_view(start, length);
      begin_ += length;
      break;
    }
    const std::size_t kept = std::min(length, maxLength - std::min(maxLength, pieced_.size()));
    pieced_.append(start, kept);
    textBeyond = textBeyond || std::any_of(start + kept, start + length, [](char c) { return c != '\r'; });
    pieced = true;
    begin_ += length;
    if (newline != nullptr) {
      ++begin_;
      break;
    }
    if (!fill()) break;
  }
  if (!any) return false;
  if (pieced) line = pieced_;
  // The CRs before the line end belong to it (CR CR LF is a file whose line
  // ends were converted twice); a pieced line's are known only if nothing but
  // CRs came after its cut.
  if (!pieced || !textBeyond) {
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  if (line.size() > maxLength) line = line.substr(0, maxLength);
  return true;
}

LogFileContents readLogFile(const std::string& path) {
  LogReader reader(path);
  LogFileContents contents;
  std::string_view line;
  if (reader.nextLine(line)) contents.title = line;
  while (reader.nextLine(line)) contents.records.emplace_back(line);
  contents.end = reader.end();
  contents.untitled = reader.untitled();
  return contents;
}

}  // namespace contest
