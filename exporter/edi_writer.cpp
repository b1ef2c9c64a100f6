#include "exporter/edi_writer.h"

#include <cstdio>

#include "exporter/ascii_text.h"
#include "exporter/number_text.h"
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

void appendEdiRecord(std::string& s, const ExportRecord& r, std::optional<ModeCode> mode) {
  // Each else branch writes the separators its fields would have had, so a record has 14
  // semicolons and 15 fields whatever is missing.
  if (r.at) {
    appendDecimal(s, r.at->year % 100, 2);
    appendDecimal(s, r.at->month, 2);
    appendDecimal(s, r.at->day, 2);
    s += ';';
    appendDecimal(s, r.at->hour, 2);
    appendDecimal(s, r.at->minute, 2);
  } else {
    s += ';';
  }
  s += ';';
  appendAsciiFromCp437(s, r.callText, ";");
  s += ';';
  appendDecimal(s, static_cast<int>(modeOf(r, mode)));
  s += ';';
  if (r.sentReport) {
    s += r.sentReport->rst;
    s += ';';
    appendDecimal(s, r.sentReport->number, 3);
  } else {
    s += ';';
  }
  s += ';';
  if (r.receivedReport) {
    s += r.receivedReport->rst;
    s += ';';
    s += r.receivedReport->digits;  // three or four digits, as received
  } else {
    s += ';';
  }
  s += ";;";  // no exchange of its own
  s += r.wwl;
  s += ';';
  appendDecimal(s, r.score);
  s += ";;";  // no new exchange
  if (r.newSquare) s += 'N';
  s += ';';
  if (r.newCountry) s += 'N';
  s += ';';
  if (r.duplicate) s += 'D';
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
