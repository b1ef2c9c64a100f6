#include "exporter/edi_writer.h"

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
  std::string text = asciiFromCp437(cp437);
  std::erase(text, ';');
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

std::string ediRecord(const ExportRecord& r, std::optional<ModeCode> mode) {
  std::string s;
  s.reserve(80);
  if (r.at) {
    char dateTime[16];
    std::snprintf(dateTime, sizeof dateTime, "%02d%02d%02d;%02d%02d", r.at->year % 100, r.at->month,
                  r.at->day, r.at->hour, r.at->minute);
    s += dateTime;
  } else {
    s += ';';
  }
  s += ';';
  s += fieldText(r.call);
  s += ';';
  s += std::to_string(static_cast<int>(modeOf(r, mode)));
  s += ';';
  if (r.sentReport)
    s += r.sentReport->rst + ";" + serialText(r.sentReport->number);
  else
    s += ';';
  s += ';';
  if (r.receivedReport)
    s += r.receivedReport->rst + ";" + serialText(r.receivedReport->number);
  else
    s += ';';
  s += ";;";  // no exchange of its own
  s += fieldText(r.locator);
  s += ';';
  if (r.duplicate)
    s += '0';
  else if (r.points)
    s += std::to_string(*r.points);
  s += ";;";  // no new exchange
  if (r.newSquare) s += 'N';
  s += ';';
  if (r.newCountry) s += 'N';
  s += ';';
  if (r.duplicate) s += 'D';
  return s;
}

std::string ediText(const ExportLog& log, const HeaderValues& given, std::optional<ModeCode> mode) {
  HeaderValues header = ediHeader(log, given);
  std::string text = "[REG1TEST;1]\r\n";
  for (const HeaderKey& k : kHeaderKeys) {
    auto found = header.find(k.key);
    text += std::string(k.key) + "=" + (found == header.end() ? "" : found->second) + "\r\n";
  }
  text += "[Remarks]\r\n";
  text += "[QSORecords;" + std::to_string(log.records.size()) + "]\r\n";
  text.reserve(text.size() + log.records.size() * 64);
  for (const ExportRecord& r : log.records) {
    text += ediRecord(r, mode);
    text += "\r\n";
  }
  text += "[END;" + std::string(kProgramName) + " " + kProgramVersion + "]\r\n";
  return text;
}

}  // namespace exporter
