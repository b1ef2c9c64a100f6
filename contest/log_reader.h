// The one reading of a log file, which the logger's resume, the evaluator
// and the exporter all go through, so that they see the same records. The
// rules of a line:
// - CR LF, LF alone and CR CR LF end a line; a last line without a line end
//   counts; every line is cut to the longest the reader is asked for;
// - UTF-8 byte order marks in front of the file are skipped;
// - a DOS end-of-file mark (Ctrl+Z, 1Ah) or a NUL byte ends the log where
//   nothing but line ends, blanks and further marks follow it (what stands
//   before it on its line still counts); anywhere else it is an ordinary byte
//   of its line. A tail of NULs is what an append cut short by a crash leaves
//   on some file systems, and what a sparse file reads as;
// - blank lines at the end of the log are no records; blank lines between
//   records are records.
// Line 1 is the title line; record k is line k + 1. A log whose title line
// was lost (cut away by hand, or never written by another program) starts
// with a record: a first line that begins with a record's date and time is
// record 1, and the title is empty.
// A file is read in large blocks, so a log of any length costs one pass and
// no more memory than a block; only its last block is read first, to find
// where its records end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contest/log_record.h"

namespace contest {

// Where the records of a log end: after the line end of the last line that
// counts, or where that line stops when it has none (cut by a mark, or at the
// end of the file), CRs at its end left out. What lies beyond holds nothing a
// reader counts (end marks, blank lines).
struct LogEnd {
  std::uint64_t size = 0;  // of the file
  std::uint64_t recordsEnd = 0;
  bool lineEnded = false;  // the last line that counts has its line end
};

class LogReader {
 public:
  // Opens the file for reading and finds where its records end; throws
  // FatalError naming it when that fails.
  explicit LogReader(const std::string& path, std::size_t maxLength = kRecord.maxLength);
  // A log text already in memory; every line handed out is a piece of it.
  explicit LogReader(std::string_view text, std::size_t maxLength = kRecord.maxLength);
  ~LogReader();
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;

  // The next line without its line end, cut to maxLength characters: first
  // the title line (empty for a log without one), then the records; false
  // after the last record. The text stays valid until the next call (for a
  // text in memory, as long as the text). A read error, or a failure to close
  // the file at its end, throws FatalError.
  bool nextLine(std::string_view& line);

  const LogEnd& end() const { return logEnd_; }
  // The log has no title line: its first line is record 1 (known once the
  // title has been read).
  bool untitled() const { return untitled_; }

 private:
  bool readLine(std::string_view& line);
  bool startLines(std::string_view& line);
  void findRecordsEnd();
  char byteAt(std::uint64_t offset);
  bool fill();
  void skipByteOrderMarks();
  void closeAtEnd();

  std::string path_;
  std::size_t maxLength_;
  int fd_ = -1;
  std::vector<char> buffer_;
  const char* data_ = nullptr;  // the buffer, or the text in memory
  std::size_t begin_ = 0, stop_ = 0;
  LogEnd logEnd_{};
  std::uint64_t offset_ = 0;  // bytes read into the buffer so far
  bool atEnd_ = false;
  std::string pieced_;  // a line that crossed the end of the buffer
  // Before the title is handed out, and while an untitled log's first record
  // waits behind its empty title, the lines take the slow way.
  enum class Start { Title, HeldRecord, Done } start_ = Start::Title;
  bool untitled_ = false;
  std::string_view heldRecord_;  // a piece of the text in memory, or of heldCopy_
  std::string heldCopy_;
};

// A whole log as the logger's table and a contest's history take it: the
// title line and the records, each cut to the maximum length of a record.
struct LogFileContents {
  std::string title;
  std::vector<std::string> records;
  LogEnd end;
  bool untitled = false;  // no title line: the first line is record 1
};

// Reads NAME.log (any log file) through LogReader; FatalError naming the file
// when it cannot be read.
LogFileContents readLogFile(const std::string& path);

}  // namespace contest
