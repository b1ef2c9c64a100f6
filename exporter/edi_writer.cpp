#include "exporter/edi_writer.h"

#include <cstdio>

#include "exporter/ascii_text.h"
#include "exporter/number_text.h"
#include "exporter/record_text.h"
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

}  // namespace

HeaderValues ediHeader(const ExportLog& log, const HeaderValues& given) {
  HeaderValues h = given;
  // The contest's days: those of its period, else those of the first and
  // the last contact.
  if (const std::optional<contest::ContestPeriod>& period = log.settings.period)
    h["TDate"] = yearMonthDay(period->start, true) + ";" + yearMonthDay(period->lastDay(), true);
  else
    h["TDate"] = log.earliest && log.latest
                     ? yearMonthDay(*log.earliest, true) + ";" + yearMonthDay(*log.latest, true)
                     : "";
  h["PCall"] = fieldText(log.station.ownCall);
  h["PWWLo"] = fieldText(log.station.ownLocator);
  if (auto section = given.find("PSect"); section == given.end() || section->second.empty())
    h["PSect"] = fieldText(log.station.group);
  // The claim by the contest's rules: count;bonus per new one;multiplier.
  const contest::ContestRules& rules = log.settings.rules;
  const contest::Claim& claim = log.claim;
  auto counted = [](long count, long bonus, bool multiplier) {
    return std::to_string(count) + ";" + std::to_string(bonus) + ";" + (multiplier ? "1" : "0");
  };
  h["CQSOs"] = std::to_string(log.validCount) + ";1";
  h["CQSOP"] = std::to_string(claim.contactPoints);
  h["CWWLs"] = counted(claim.squares, rules.squareBonus, rules.squareMultiplier);
  h["CWWLB"] = std::to_string(claim.squareBonusPoints);
  h["CExcs"] = "0;0;0";
  h["CExcB"] = "0";
  h["CDXCs"] = counted(claim.countries, rules.countryBonus, rules.countryMultiplier);
  h["CDXCB"] = std::to_string(claim.countryBonusPoints);
  h["CToSc"] = std::to_string(claim.total);
  if (const std::optional<LongestContact>& r = log.longest) {
    h["CODXC"] = fieldText(r->call) + ";" + r->wwl + ";" + std::to_string(r->km);
  } else {
    h["CODXC"] = "";
  }
  return h;
}

void appendEdiRecord(std::string& out, const ExportRecord& r, std::optional<ModeCode> mode) {
  // The numbers and marks take at most this much beside the texts.
  constexpr std::size_t kNumbersRoom = 160;
  const std::size_t texts =
      kLongestFolding * r.callText.size() + r.wwl.size() + (r.sentReport ? r.sentReport->rst.size() : 0) +
      (r.receivedReport ? r.receivedReport->rst.size() + r.receivedReport->digits.size() : 0);
  RecordText s(out, kNumbersRoom + texts);
  if (r.at) {
    const DateTime& t = *r.at;
    if (t.year >= 0) {
      s.putTwoDigits(t.year % 100);
    } else {
      s.putDecimal(t.year % 100, 2);
    }
    s.putTwoDigits(t.month);
    s.putTwoDigits(t.day);
    s.put(';');
    s.putTwoDigits(t.hour);
    s.putTwoDigits(t.minute);
  } else {
    s.put(';');
  }
  s.put(';');
  s.put(AsciiPiece(r.callText, ";").text());
  s.put(';');
  s.putDecimal(static_cast<int>(modeOf(r, mode)));
  s.put(';');
  if (r.sentReport) {
    s.put(r.sentReport->rst);
    s.put(';');
    s.putDecimal(r.sentReport->number, 3);
  } else {
    s.put(';');
  }
  s.put(';');
  if (r.receivedReport) {
    s.put(r.receivedReport->rst);
    s.put(';');
    s.put(r.receivedReport->digits);  // three or four digits, as received
  } else {
    s.put(';');
  }
  s.put(";;");  // no exchange of its own
  s.put(r.wwl);
  s.put(';');
  s.putDecimal(r.score);
  s.put(";;");  // no new exchange
  if (r.newSquare) s.put('N');
  s.put(';');
  if (r.newCountry) s.put('N');
  s.put(';');
  if (r.duplicate) s.put('D');
}

TextPieces ediPieces(const ExportLog& log, const HeaderValues& given, std::optional<ModeCode> mode,
                     const std::vector<std::string>& remarks) {
  HeaderValues header = ediHeader(log, given);
  std::string head = "[REG1TEST;1]\r\n";
  for (const EdiHeaderLine& line : kEdiHeaderLines) {
    auto found = header.find(line.key);
    head += std::string(line.key) + "=" + (found == header.end() ? "" : found->second) + "\r\n";
  }
  head += "[Remarks]\r\n";
  for (const std::string& remark : remarks) head += fieldText(remark) + "\r\n";
  head += "[QSORecords;" + std::to_string(log.ediCount) + "]\r\n";
  auto append = [mode](std::string& out, const ExportRecord& r) {
    if (!r.inEdi()) return;
    appendEdiRecord(out, r, mode);
    out += "\r\n";
  };
  return {head, log, append, "[END;" + std::string(kProgramName) + " " + kProgramVersion + "]\r\n"};
}

}  // namespace exporter
