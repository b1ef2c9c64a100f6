// The evaluator's cutting of a log line, against the plain reading of the
// record columns. Properties: the call is columns 21-37 and the locator 54-59
// of the line cut to 80, pieces of the line itself; the points text is columns
// 61-68 without a blank; the quick points paths (the text's and the one that
// reads the piece in the line) agree with the number rule, and both programs
// read the same points from a line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "contest/contest_files.h"
#include "fuzz/fuzz_support.h"

namespace fuzz {
namespace {

std::string_view plainColumns(std::string_view line, std::size_t first, std::size_t last) {
  return line.size() < first ? std::string_view() : line.substr(first - 1, last - first + 1);
}

std::string withoutBlanks(std::string_view piece) {
  std::string out;
  for (char c : piece) {
    if (c != ' ') out += c;
  }
  return out;
}

bool insideOf(std::string_view piece, std::string_view line) {
  return piece.empty() ||
         (piece.data() >= line.data() && piece.data() + piece.size() <= line.data() + line.size());
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzz;
  std::string_view line = asText(data, size);
  std::string_view cut = line.substr(0, contest::kRecord.maxLength);
  contest::LogLineFields fields = contest::splitLogLine(line);
  FUZZ_CHECK(fields.call == plainColumns(cut, 21, 37));
  FUZZ_CHECK(fields.locator == plainColumns(cut, 54, 59));
  FUZZ_CHECK(insideOf(fields.call, line) && insideOf(fields.locator, line));
  FUZZ_CHECK(fields.pointsText == withoutBlanks(plainColumns(cut, 61, 68)));

  // The same fields reused for another line give what a fresh split gives.
  contest::LogLineFields reused = contest::splitLogLine(line.substr(size / 2));
  contest::splitLogLine(line, reused);
  FUZZ_CHECK(reused.call == fields.call && reused.locator == fields.locator &&
             reused.pointsText == fields.pointsText);

  std::optional<long> points = contest::pointsValue(fields.pointsText);
  FUZZ_CHECK(points == contest::pointsValueByRule(fields.pointsText));
  FUZZ_CHECK(points == contest::recordPoints(cut));

  // The evaluator's loop reads the same pieces where they stand.
  contest::LogLinePieces pieces = contest::cutLogLine(line);
  FUZZ_CHECK(pieces.call == fields.call && pieces.locator == fields.locator);
  FUZZ_CHECK(contest::piecePoints(pieces.points) == points);
  return 0;
}
