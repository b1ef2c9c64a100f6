// Reading the log file line by line in large blocks, so that a log of any
// length costs one pass and no more memory than a block. Lines end in CR LF
// or LF alone; a last line without a line end counts. A DOS end-of-file mark
// (Ctrl+Z, 1Ah) ends the log where it stands, as it ended the text for the
// DOS programs that wrote one: what stands before it on its line still counts.
// UTF-8 byte order marks in front of the first line are skipped, as
// units::readLines skips them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace evaluator {

class LogReader {
 public:
  // Opens the file for reading; throws FatalError naming it when that fails.
  explicit LogReader(const std::string& path);
  ~LogReader();
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;

  // The next line without its line end, cut to maxLength characters; false at
  // the end of the file. The text stays valid until the next call. A read
  // error, or a failure to close the file at its end, throws FatalError.
  bool nextLine(std::string_view& line, std::size_t maxLength);

 private:
  bool fill();
  void closeAtEnd();
  void skipByteOrderMarks();

  std::string path_;
  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool atEnd_ = false;
  bool atStart_ = true;  // the byte order marks in front are still to be skipped
  std::string pieced_;   // a line that crossed the end of the buffer
};

}  // namespace evaluator
