// The evaluator's block-wise log reader against the whole-file line reader.
// Input: byte 0 is the longest line the reader is asked for (0-255); byte 1,
// when not 0, puts a line of filler in front that ends that many bytes before
// the reader's 64 KiB block does, so the rest of the input crosses the block's
// end; the rest is the log. Properties: the reader gives the same lines, each
// cut to the longest, and then reports the end; a Ctrl+Z ends the log, so the
// whole-file reader is given the bytes in front of the first one.
#include <cstddef>
#include <cstdint>

#include "evaluator/log_reader.h"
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
  static const std::string before = scratchPath("before-mark.log");
  const std::size_t maxLength = data[0];
  std::string bytes;
  if (data[1] != 0) bytes = std::string(kBlockSize - data[1] - 1, 'A') + "\r\n";
  bytes.append(asText(data + 2, size - 2));
  writeFile(path, bytes);

  writeFile(before, bytes.substr(0, bytes.find('\x1a')));
  std::vector<std::string> expected = units::readLines(before);
  evaluator::LogReader reader(path);
  std::string_view line;
  for (const std::string& whole : expected) {
    FUZZ_CHECK(reader.nextLine(line, maxLength));
    FUZZ_CHECK(line == std::string_view(whole).substr(0, maxLength));
  }
  FUZZ_CHECK(!reader.nextLine(line, maxLength));
  FUZZ_CHECK(!reader.nextLine(line, maxLength));
  return 0;
}
