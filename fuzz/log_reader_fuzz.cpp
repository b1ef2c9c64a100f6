// The block-wise reading of a log file against the same reader on the text in
// memory and against a plain whole-file line reader. Input: byte 0 is the
// longest line the reader is asked for (0-255); byte 1, when not 0, puts a
// line of filler in front that ends that many bytes before the reader's
// 64 KiB block does, so the rest of the input crosses the block's end; the
// rest is the log. Properties: the file and the text give the same lines and
// the same end; the bytes up to the end of the records hold exactly those
// lines for the plain reader (after its last line when that has no line end,
// nothing follows but CRs), but for the empty title in front of a log whose
// first line is a record; what lies behind them holds only line ends, blanks
// and end marks (Ctrl+Z, NUL).
#include <cstddef>
#include <cstdint>

#include "contest/log_reader.h"
#include "fuzz/fuzz_support.h"
#include "units/files/file_io.h"

namespace fuzz {
namespace {

constexpr std::size_t kBlockSize = 1 << 16;  // as the reader reads

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzz;
  if (size < 2) return 0;
  static const std::string path = scratchPath("contest.log");
  static const std::string records = scratchPath("records.log");
  const std::size_t maxLength = data[0];
  std::string bytes;
  if (data[1] != 0) bytes = std::string(kBlockSize - data[1] - 1, 'A') + "\r\n";
  bytes.append(asText(data + 2, size - 2));
  writeFile(path, bytes);

  contest::LogReader fromFile(path, maxLength);
  contest::LogReader fromText(std::string_view(bytes), maxLength);
  const contest::LogEnd end = fromFile.end();
  FUZZ_CHECK(end.size == bytes.size() && end.recordsEnd <= end.size);
  FUZZ_CHECK(end.recordsEnd == fromText.end().recordsEnd && end.lineEnded == fromText.end().lineEnded);
  for (std::size_t i = end.recordsEnd; i < bytes.size(); ++i) {
    const char c = bytes[i];
    FUZZ_CHECK(c == '\r' || c == '\n' || c == ' ' || c == '\x1a' || c == '\0');
  }

  writeFile(records, bytes.substr(0, static_cast<std::size_t>(end.recordsEnd)));
  std::vector<std::string> expected = units::readLines(records);
  std::string_view line, same;
  if (!expected.empty()) {
    // The first line tells whether the log has a title line.
    FUZZ_CHECK(fromFile.nextLine(line) && fromText.nextLine(same) && same == line);
    FUZZ_CHECK(fromFile.untitled() == fromText.untitled());
    if (fromFile.untitled()) {
      FUZZ_CHECK(line.empty());
    } else {
      FUZZ_CHECK(line == std::string_view(expected.front()).substr(0, maxLength));
      expected.erase(expected.begin());
    }
  }
  for (const std::string& whole : expected) {
    FUZZ_CHECK(fromFile.nextLine(line));
    FUZZ_CHECK(line == std::string_view(whole).substr(0, maxLength));
    FUZZ_CHECK(fromText.nextLine(same));
    FUZZ_CHECK(same == line);
  }
  FUZZ_CHECK(!fromFile.nextLine(line) && !fromText.nextLine(same));
  FUZZ_CHECK(!fromFile.nextLine(line));
  return 0;
}
