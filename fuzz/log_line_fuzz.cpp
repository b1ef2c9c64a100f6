// The cutting of a log line (splitLogLine), against the plain reading of the
// record columns. Properties: the call is columns 21-37, the locator 54-59
// and the points piece 61-68 of the line cut to 80 without the duplicate mark
// it may end in, pieces of the line itself that never reach into the mark;
// the quick points paths (the text's and the one that reads the piece in the
// line) agree with the number rule, and every program reads the same points
// from a line. The exporter's split of
// the same line: its fields are the columns without their blanks, a report it
// splits gives back the text it came from, and the EDI and ADIF files of a log
// of that line alone hold records of 15 fields and of exact lengths, both in
// printable ASCII.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "contest/contest_files.h"
#include "exporter/adif_writer.h"
#include "exporter/edi_writer.h"
#include "exporter/export_log.h"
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

std::string_view trimmed(std::string_view piece) {
  while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
  while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
  return piece;
}

bool printableAscii(std::string_view text) {
  for (char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// Every field of an ADIF record holds exactly as many bytes as it says.
bool adifLengthsHold(std::string_view record) {
  std::size_t at = 0;
  while (record.substr(at, 1) == "<" && record.substr(at, 5) != "<EOR>") {
    std::size_t colon = record.find(':', at), close = record.find('>', at);
    if (colon == std::string_view::npos || close == std::string_view::npos || colon > close) return false;
    std::size_t length = std::stoul(std::string(record.substr(colon + 1, close - colon - 1)));
    at = close + 1 + length;
    if (record.substr(at, 1) != " ") return false;
    ++at;
  }
  return record.substr(at) == "<EOR>\r\n";
}

// The line without the duplicate mark it ends in, as plainly as it can be said.
// The columns up to the duplicate mark's: a rig's columns 72-80 left out.
std::string_view markColumns(std::string_view line) { return line.size() > 71 ? line.substr(0, 71) : line; }

std::string_view withoutMark(std::string_view line) {
  line = markColumns(line);
  return line.size() >= 4 && line.substr(line.size() - 4) == "   *" ? line.substr(0, line.size() - 4) : line;
}

void checkExportSplit(std::string_view cut) {
  exporter::ExportRecord r = exporter::splitExportRecord(cut, 7, 2);
  const std::string_view fields = withoutMark(cut);
  FUZZ_CHECK(r.call == trimmed(plainColumns(fields, 21, 37)));
  FUZZ_CHECK(r.locator == trimmed(plainColumns(fields, 54, 62)));
  FUZZ_CHECK(r.sent == trimmed(plainColumns(fields, 38, 45)));
  FUZZ_CHECK(r.marked == (fields.size() != markColumns(cut).size()));
  FUZZ_CHECK(r.points == contest::recordPoints(cut));
  if (r.sentReport)
    FUZZ_CHECK(std::string(r.sentReport->rst) + contest::serialText(r.sentReport->number) == r.sent);
  if (r.receivedReport) {
    FUZZ_CHECK(r.received.starts_with(r.receivedReport->rst));
    FUZZ_CHECK(std::stol(std::string(r.received.substr(r.receivedReport->rst.size()))) ==
               r.receivedReport->number);
  }
  // The line as the only record of a log, through the exporter's writers; a
  // line end in the bytes would make it two.
  const std::string_view alone = cut.substr(0, cut.find('\n'));
  exporter::ExportLog log;
  log.station.ownLocator = "JO62QM";
  log.station.ownCall = std::string(plainColumns(alone, 1, 8));
  exporter::setLogText(log, contest::kTitleLine + "\r\n" + std::string(alone));
  const std::string edi = exporter::ediPieces(log, {}, std::nullopt).all();
  std::string_view records = edi;
  records.remove_prefix(records.find("[QSORecords;") + 1);
  records.remove_prefix(records.find("]\r\n") + 3);
  records = records.substr(0, records.find("[END;"));
  for (std::size_t at = 0; at < records.size();) {
    std::size_t end = records.find("\r\n", at);
    FUZZ_CHECK(end != std::string_view::npos);
    std::string_view record = records.substr(at, end - at);
    FUZZ_CHECK(printableAscii(record));
    FUZZ_CHECK(std::count(record.begin(), record.end(), ';') == 14);
    at = end + 2;
  }
  const std::string adif = exporter::adifPieces(log, {}).all();
  std::string_view adifRecords = adif;
  adifRecords.remove_prefix(adifRecords.find("<EOH>\r\n") + 7);
  if (!adifRecords.empty()) {
    FUZZ_CHECK(printableAscii(adifRecords.substr(0, adifRecords.size() - 2)));
    FUZZ_CHECK(adifLengthsHold(adifRecords));
  }
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzz;
  std::string_view line = asText(data, size);
  std::string_view cut = line.substr(0, contest::kRecord.maxLength);
  contest::LogLineFields fields = contest::splitLogLine(line);
  // The pieces lie in what is left of the line without its mark.
  const std::string_view body = withoutMark(cut);
  FUZZ_CHECK(contest::isDuplicateRecord(cut) == (body.size() != markColumns(cut).size()));
  FUZZ_CHECK(fields.call == plainColumns(body, 21, 37));
  FUZZ_CHECK(fields.locator == plainColumns(body, 54, 59));
  FUZZ_CHECK(insideOf(fields.call, body) && insideOf(fields.locator, body));
  FUZZ_CHECK(fields.points == plainColumns(body, 61, 68) && insideOf(fields.points, body));
  const std::string pointsText = contest::pointsText(fields);
  FUZZ_CHECK(pointsText == withoutBlanks(fields.points));

  // The quick paths agree with the rule on the piece without its blanks.
  std::optional<long> points = contest::pointsValue(pointsText);
  FUZZ_CHECK(points == contest::pointsValueByRule(pointsText));
  FUZZ_CHECK(points == contest::linePoints(fields));
  FUZZ_CHECK(points == contest::recordPoints(cut));
  checkExportSplit(cut);
  return 0;
}
