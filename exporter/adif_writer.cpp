#include "exporter/adif_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "contest/locator.h"
#include "exporter/ascii_text.h"
#include "exporter/number_text.h"
#include "exporter/version.h"

namespace exporter {

void appendAdifField(std::string& out, std::string_view name, std::string_view value) {
  if (value.empty()) return;
  // "<NAME:LENGTH>" made in one go where it fits, then the value.
  char head[48];
  if (name.size() + 8 <= sizeof head && value.size() < 10000) {
    head[0] = '<';
    name.copy(head + 1, name.size());
    std::size_t at = name.size() + 1;
    head[at++] = ':';
    const auto length = static_cast<unsigned>(value.size());
    if (length >= 1000) head[at++] = static_cast<char>('0' + length / 1000);
    if (length >= 100) head[at++] = static_cast<char>('0' + length / 100 % 10);
    if (length >= 10) head[at++] = static_cast<char>('0' + length / 10 % 10);
    head[at++] = static_cast<char>('0' + length % 10);
    head[at++] = '>';
    out.append(head, at);
  } else {
    out += '<';
    out += name;
    out += ':';
    appendDecimal(out, static_cast<long>(value.size()));
    out += '>';
  }
  out += value;
  out += ' ';
}

namespace {

// The fields every record of a log has alike, made once.
struct RecordConstants {
  std::string band, ownFields;  // BAND; MY_GRIDSQUARE, STATION_CALLSIGN
  std::string contest;          // CONTEST_ID
};

RecordConstants constantsOf(const ExportLog& log, const AdifSettings& settings) {
  RecordConstants c;
  if (settings.band) appendAdifField(c.band, "BAND", settings.band->adif);
  if (log.ownLocatorKnown)
    appendAdifField(c.ownFields, "MY_GRIDSQUARE", contest::foldLocator(log.station.ownLocator));
  std::string ownCall = asciiFromCp437(log.station.ownCall);
  appendAdifField(c.ownFields, "STATION_CALLSIGN", ownCall);
  appendAdifField(c.ownFields, "OPERATOR", settings.operatorCall);
  appendAdifField(c.ownFields, "TX_PWR", settings.txPower);
  appendAdifField(c.contest, "CONTEST_ID", settings.contestId);
  return c;
}

void appendDecimalField(std::string& out, std::string_view name, long value, int digits = 1) {
  std::string text;
  appendDecimal(text, value, digits);
  appendAdifField(out, name, text);
}

// BAND, FREQ and MODE: the rig's where the record has them, else the
// contest's band and the mode as the EDI file gives it.
void appendRigFields(std::string& s, const RecordConstants& c, const ExportRecord& r,
                     const AdifSettings& settings) {
  if (!r.rig) {
    s += c.band;
    appendAdifField(s, "MODE", adifMode(modeOf(r, settings.mode)));
    return;
  }
  const std::optional<Band> band = contest::bandOfFrequency(r.rig->kHz);
  if (band)
    appendAdifField(s, "BAND", band->adif);
  else
    s += c.band;
  appendAdifField(s, "FREQ", contest::megahertzText(r.rig->kHz));
  appendAdifField(s, "MODE", r.rig->mode ? r.rig->mode->adif : adifMode(modeOf(r, settings.mode)));
}

void appendRecord(std::string& s, const RecordConstants& c, const ExportRecord& r,
                  const AdifSettings& settings) {
  std::string call;
  appendAsciiFromCp437(call, r.callText);
  appendAdifField(s, "CALL", call);
  if (r.at) {
    std::string date, time;
    appendDecimal(date, r.at->year, 4);
    appendDecimal(date, r.at->month, 2);
    appendDecimal(date, r.at->day, 2);
    appendDecimal(time, r.at->hour, 2);
    appendDecimal(time, r.at->minute, 2);
    appendAdifField(s, "QSO_DATE", date);
    appendAdifField(s, "TIME_ON", time);
  }
  appendRigFields(s, c, r, settings);
  if (r.sentReport) {
    appendAdifField(s, "RST_SENT", r.sentReport->rst);
    appendDecimalField(s, "STX", r.sentReport->number);
  }
  if (r.receivedReport) {
    appendAdifField(s, "RST_RCVD", r.receivedReport->rst);
    appendDecimalField(s, "SRX", r.receivedReport->number);
  }
  appendAdifField(s, "GRIDSQUARE", r.wwl);
  s += c.ownFields;
  if (r.distanceKm) appendDecimalField(s, "DISTANCE", *r.distanceKm);
  s += c.contest;
  s += "<EOR>\r\n";
}

}  // namespace

std::string soleOperator(std::string_view operators, std::string_view moreOperators) {
  constexpr std::string_view kSeparators = " ;,";
  if (moreOperators.find_first_not_of(kSeparators) != std::string_view::npos) return {};
  std::size_t start = operators.find_first_not_of(kSeparators);
  if (start == std::string_view::npos) return {};
  std::size_t end = std::min(operators.find_first_of(kSeparators, start), operators.size());
  if (operators.find_first_not_of(kSeparators, end) != std::string_view::npos) return {};
  std::string call(operators.substr(start, end - start));
  for (char& c : call) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return isCallShape(call) ? call : std::string();
}

std::string powerWatts(std::string_view power) {
  std::optional<Watts> watts = wattsOf(power);
  return watts ? watts->number : std::string();
}

TextPieces adifPieces(const ExportLog& log, const AdifSettings& settings) {
  std::string head = std::string(kProgramName) + " ADIF export\r\n";
  appendAdifField(head, "ADIF_VER", "3.1.4");
  appendAdifField(head, "PROGRAMID", kProgramName);
  appendAdifField(head, "PROGRAMVERSION", kProgramVersion);
  appendAdifField(head, "CREATED_TIMESTAMP", settings.createdTimestamp);
  head += "<EOH>\r\n";
  auto append = [constants = constantsOf(log, settings), settings](std::string& out, const ExportRecord& r) {
    if (r.written()) appendRecord(out, constants, r, settings);
  };
  return {head, log, append, ""};
}

}  // namespace exporter
