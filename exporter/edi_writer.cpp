#include "exporter/edi_writer.h"

#include <cstdio>

#include "exporter/ascii_text.h"
#include "exporter/version.h"

namespace exporter {
namespace {

std::string yearMonthDay(const DateTime& t, bool century) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", t.year, t.month, t.day);
  return century ? text : text + 2;
}

// A field holds no separator of its own.
std::string fieldText(std::string_view cp437) {
  std::string text;
  appendAsciiFromCp437(text, cp437, ";");
  return text;
}

const DateTime* firstOrLastTime(const ExportLog& log, bool last) {
  if (log.records.empty()) return nullptr;
  const ExportRecord& r = last ? log.records.back() : log.records.front();
  return r.at ? &*r.at : nullptr;
}

}  // namespace

ModeCode modeOf(const ExportRecord& record, std::optional<ModeCode> given) {
  if (given) return *given;
  if (!record.sentReport) return ModeCode::None;
  return record.sentReport->rst.size() == 2 ? ModeCode::Ssb : ModeCode::Cw;
}

HeaderValues ediHeader(const ExportLog& log, const HeaderValues& given) {
  HeaderValues h = given;
  const DateTime* first = firstOrLastTime(log, false);
  const DateTime* last = firstOrLastTime(log, true);
  h["TDate"] = first && last ? yearMonthDay(*first, true) + ";" + yearMonthDay(*last, true) : "";
  h["PCall"] = fieldText(log.station.ownCall);
  h["PWWLo"] = fieldText(log.station.ownLocator);
  h["PSect"] = fieldText(log.station.group);
  h["CQSOs"] = std::to_string(log.validCount) + ";1";
  h["CQSOP"] = std::to_string(log.validPoints);
  h["CWWLs"] = std::to_string(log.squareCount) + ";0;1";
  h["CWWLB"] = "0";
  h["CExcs"] = "0;0;1";
  h["CExcB"] = "0";
  h["CDXCs"] = std::to_string(log.countryCount) + ";0;1";
  h["CDXCB"] = "0";
  h["CToSc"] = std::to_string(log.validPoints);
  if (const ExportRecord* r = log.longest) {
    h["CODXC"] = fieldText(r->call) + ";" + fieldText(r->locator) + ";" +
                 std::to_string(r->distanceKm.value_or(r->points.value_or(0)));
  } else {
    h["CODXC"] = "";
  }
  return h;
}

void appendNumber(std::string& out, long n, int digits) {
  // Digits from the back of a buffer: this runs several times for every record.
  char text[32];
  char* end = text + sizeof text;
  char* p = end;
  unsigned long rest = n < 0 ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  do {
    *--p = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  while (end - p < digits && p > text + 1) *--p = '0';
  if (n < 0) *--p = '-';
  out.append(p, end);
}

void appendEdiRecord(std::string& s, const ExportRecord& r, std::optional<ModeCode> mode) {
  if (r.at) {
    appendNumber(s, r.at->year % 100, 2);
    appendNumber(s, r.at->month, 2);
    appendNumber(s, r.at->day, 2);
    s += ';';
    appendNumber(s, r.at->hour, 2);
    appendNumber(s, r.at->minute, 2);
  } else {
    s += ';';
  }
  s += ';';
  appendAsciiFromCp437(s, r.call, ";");
  s += ';';
  appendNumber(s, static_cast<int>(modeOf(r, mode)));
  s += ';';
  if (r.sentReport) {
    s += r.sentReport->rst;
    s += ';';
    appendNumber(s, r.sentReport->number, 3);
  } else {
    s += ';';
  }
  s += ';';
  if (r.receivedReport) {
    s += r.receivedReport->rst;
    s += ';';
    appendNumber(s, r.receivedReport->number, 3);
  } else {
    s += ';';
  }
  s += ";;";  // no exchange of its own
  appendAsciiFromCp437(s, r.locator, ";");
  s += ';';
  if (r.duplicate) {
    s += '0';
  } else if (r.points) {
    appendNumber(s, *r.points);
  }
  s += ";;";  // no new exchange
  if (r.newSquare) s += 'N';
  s += ';';
  if (r.newCountry) s += 'N';
  s += ';';
  if (r.duplicate) s += 'D';
}

std::string ediRecord(const ExportRecord& r, std::optional<ModeCode> mode) {
  std::string s;
  appendEdiRecord(s, r, mode);
  return s;
}

TextPieces ediPieces(const ExportLog& log, const HeaderValues& given, std::optional<ModeCode> mode) {
  HeaderValues header = ediHeader(log, given);
  std::string head = "[REG1TEST;1]\r\n";
  for (const HeaderKey& k : kHeaderKeys) {
    auto found = header.find(k.key);
    head += std::string(k.key) + "=" + (found == header.end() ? "" : found->second) + "\r\n";
  }
  head += "[Remarks]\r\n";
  head += "[QSORecords;" + std::to_string(log.records.size()) + "]\r\n";
  auto append = [mode](std::string& out, const ExportRecord& r) {
    appendEdiRecord(out, r, mode);
    out += "\r\n";
  };
  return {head, log.records, append, "[END;" + std::string(kProgramName) + " " + kProgramVersion + "]\r\n"};
}

std::string ediText(const ExportLog& log, const HeaderValues& given, std::optional<ModeCode> mode) {
  return ediPieces(log, given, mode).all();
}

}  // namespace exporter
