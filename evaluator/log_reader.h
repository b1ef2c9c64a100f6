// Reading the log file line by line in large blocks, so that a log of any
// length costs one pass and no more memory than a block. Lines end in CR LF,
// CR CR LF or LF alone; a last line without a line end counts; a UTF-8
// byte-order mark in front of the file is skipped. A DOS end-of-file mark
// (Ctrl+Z, 1Ah) ends the log where it stands, as it ended the text for the
// DOS programs that wrote one: what stands before it on its line still counts.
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
  void skipByteOrderMarks();
  void closeAtEnd();

  std::string path_;
  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool atEnd_ = false;
  std::string pieced_;  // a line that crossed the end of the buffer
};

}  // namespace evaluator
