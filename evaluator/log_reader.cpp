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
    : path_(path), fd_(units::openForReading(path)), buffer_(kBlockSize) {
  skipByteOrderMarks();
}

// What a Windows editor puts in front of the file is no part of its first line.
void LogReader::skipByteOrderMarks() {
  const std::string_view mark = units::kUtf8ByteOrderMark;
  for (;;) {
    while (end_ - begin_ < mark.size() && fill()) {
    }
    if (!std::string_view(buffer_.data() + begin_, end_ - begin_).starts_with(mark)) return;
    begin_ += mark.size();
  }
}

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
// crosses the buffer's end is pieced together up to its cut; what lies beyond
// only tells whether the CRs at its end are part of the line end.
bool LogReader::nextLine(std::string_view& line, std::size_t maxLength) {
  // The usual line, whole in the buffer.
  const char* at = buffer_.data() + begin_;
  if (const void* found = std::memchr(at, '\n', end_ - begin_)) {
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
    const char* start = buffer_.data() + begin_;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
    std::size_t length = newline != nullptr ? static_cast<std::size_t>(newline - start) : end_ - begin_;
    any = any || length > 0 || newline != nullptr;
    if (newline != nullptr && !pieced) {
      line = std::string_view(start, length);
      begin_ += length + 1;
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

}  // namespace evaluator
