// The buffer holds the unread bytes in [begin_, end_); a line that does not
// fit in it is kept up to its cut and the rest skipped as it streams past.
#include "evaluator/log_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "units/files/file_io.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace evaluator {
namespace {

constexpr std::size_t kBlockSize = 1 << 16;
constexpr char kEndOfFileMark = '\x1a';  // Ctrl+Z

}  // namespace

LogReader::LogReader(const std::string& path)
    : path_(path), fd_(units::openForReading(path)), buffer_(kBlockSize) {}

LogReader::~LogReader() {
  if (fd_ >= 0) ::close(fd_);
}

// Closed as soon as the end is read, so that a failing close is reported like
// a failing read rather than lost in the destructor.
void LogReader::closeAtEnd() {
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) throw units::fileError(path_, "gelesen", errno);
}

// Moves the unread bytes to the front and reads more behind them; false when
// nothing more came.
bool LogReader::fill() {
  if (atEnd_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n > 0) {
      const char* fresh = buffer_.data() + end_;
      end_ += static_cast<std::size_t>(n);
      if (const void* mark = std::memchr(fresh, kEndOfFileMark, static_cast<std::size_t>(n))) {
        end_ = static_cast<std::size_t>(static_cast<const char*>(mark) - buffer_.data());
        atEnd_ = true;
        closeAtEnd();
      }
      return true;
    }
    if (n == 0) {
      atEnd_ = true;
      closeAtEnd();
      return false;
    }
    if (errno != EINTR) throw units::fileError(path_, "gelesen", errno);
  }
}

// A line that lies whole in the buffer is handed out where it stands; one that
// crosses the buffer's end is pieced together, up to one character beyond the
// cut so that a CR right at the cut is still taken as part of the line end.
void LogReader::skipByteOrderMarks() {
  const std::string_view mark = units::kUtf8ByteOrderMark;
  while (atStart_) {
    std::string_view unread(buffer_.data() + begin_, end_ - begin_);
    if (unread.starts_with(mark)) {
      begin_ += mark.size();
    } else if (unread.size() >= mark.size() || !mark.starts_with(unread) || !fill()) {
      atStart_ = false;  // no mark, or the file ends inside one
    }
  }
}

bool LogReader::nextLine(std::string_view& line, std::size_t maxLength) {
  if (atStart_) skipByteOrderMarks();
  // The usual line, whole in the buffer.
  const char* at = buffer_.data() + begin_;
  if (const void* found = std::memchr(at, '\n', end_ - begin_)) {
    auto length = static_cast<std::size_t>(static_cast<const char*>(found) - at);
    begin_ += length + 1;
    // CR CR LF is a file whose line ends were converted twice.
    while (length > 0 && at[length - 1] == '\r') --length;
    line = std::string_view(at, std::min(length, maxLength));
    return true;
  }
  bool pieced = false, any = false;
  // Whether every character of the line beyond the kept ones is a CR, so that
  // CRs at the end of the kept ones are part of the line end.
  bool onlyCrBeyond = true;
  pieced_.clear();
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
    std::size_t length = newline != nullptr ? static_cast<std::size_t>(newline - start) : end_ - begin_;
    any = any || length > 0 || newline != nullptr;
    if (newline != nullptr && !pieced) {
      line = std::string_view(start, length);
      begin_ += length + 1;
      break;
    }
    std::size_t kept = pieced_.size() < maxLength + 1 ? std::min(length, maxLength + 1 - pieced_.size()) : 0;
    pieced_.append(start, kept);
    onlyCrBeyond =
        onlyCrBeyond && std::all_of(start + kept, start + length, [](char c) { return c == '\r'; });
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
  // CR CR LF is a file whose line ends were converted twice.
  while (onlyCrBeyond && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > maxLength) line = line.substr(0, maxLength);
  return true;
}

}  // namespace evaluator
