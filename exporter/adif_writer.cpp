#include "exporter/adif_writer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "contest/locator.h"
#include "exporter/ascii_text.h"
#include "exporter/number_text.h"
#include "exporter/record_text.h"
#include "exporter/version.h"

namespace exporter {

void appendAdifField(std::string& out, std::string_view name, std::string_view value) {
  if (value.empty()) return;
  out += '<';
  out += name;
  out += ':';
  appendDecimal(out, static_cast<long>(value.size()));
  out += '>';
  out += value;
  out += ' ';
}

namespace {

// The fields every record of a log has alike, made once.
struct RecordConstants {
  std::string band, ownFields;        // BAND; MY_GRIDSQUARE, STATION_CALLSIGN
  std::string contest;                // CONTEST_ID
  std::array<std::string, 10> modes;  // MODE by the EDI mode code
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
  for (std::size_t code = 0; code < c.modes.size(); ++code)
    appendAdifField(c.modes[code], "MODE", adifMode(static_cast<ModeCode>(code)));
  return c;
}

// Room for a record's fields beyond its call and the constant ones: every
// number and text of them has a bounded length.
constexpr std::size_t kFieldsRoom = 320;

// A field as appendAdifField writes it, of a name and value of bounded length.
void putField(RecordText& s, std::string_view name, std::string_view value) {
  if (value.empty()) return;
  s.put('<');
  s.put(name);
  s.put(':');
  if (value.size() < 10) {
    s.put(static_cast<char>('0' + value.size()));
  } else {
    s.putDecimal(static_cast<long>(value.size()));
  }
  s.put('>');
  s.put(value);
  s.put(' ');
}

void putDecimalField(RecordText& s, std::string_view name, long value, int digits = 1) {
  putField(s, name, DecimalText(value, digits).text());
}

// BAND, FREQ and MODE: the rig's where the record has them, else the
// contest's band and the mode as the EDI file gives it.
void putRigFields(RecordText& s, const RecordConstants& c, const ExportRecord& r,
                  const AdifSettings& settings) {
  if (!r.rig) {
    s.put(c.band);
    s.put(c.modes[static_cast<std::size_t>(modeOf(r, settings.mode))]);
    return;
  }
  const std::optional<Band> band = contest::bandOfFrequency(r.rig->kHz);
  if (band) {
    putField(s, "BAND", band->adif);
  } else {
    s.put(c.band);
  }
  putField(s, "FREQ", contest::megahertzText(r.rig->kHz));
  putField(s, "MODE", r.rig->mode ? r.rig->mode->adif : adifMode(modeOf(r, settings.mode)));
}

void appendRecord(std::string& out, const RecordConstants& c, const ExportRecord& r,
                  const AdifSettings& settings) {
  RecordText s(out, kFieldsRoom + kLongestFolding * r.callText.size() + c.band.size() + c.ownFields.size() +
                        c.contest.size());
  putField(s, "CALL", AsciiPiece(r.callText).text());
  if (r.at) {
    const DateTime& t = *r.at;
    if (t.year >= 0 && t.year <= 9999) {
      s.put("<QSO_DATE:8>");
      s.putTwoDigits(t.year / 100);
      s.putTwoDigits(t.year % 100);
      s.putTwoDigits(t.month);
      s.putTwoDigits(t.day);
      s.put(' ');
    } else {
      std::string date(DecimalText(t.year, 4).text());
      date += DecimalText(t.month, 2).text();
      date += DecimalText(t.day, 2).text();
      putField(s, "QSO_DATE", date);
    }
    s.put("<TIME_ON:4>");
    s.putTwoDigits(t.hour);
    s.putTwoDigits(t.minute);
    s.put(' ');
  }
  putRigFields(s, c, r, settings);
  if (r.sentReport) {
    putField(s, "RST_SENT", r.sentReport->rst);
    putDecimalField(s, "STX", r.sentReport->number);
  }
  if (r.receivedReport) {
    putField(s, "RST_RCVD", r.receivedReport->rst);
    putDecimalField(s, "SRX", r.receivedReport->number);
  }
  putField(s, "GRIDSQUARE", r.wwl);
  s.put(c.ownFields);
  if (r.distanceKm) putDecimalField(s, "DISTANCE", *r.distanceKm);
  s.put(c.contest);
  s.put("<EOR>\r\n");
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

TextPieces adifPieces(const ExportLog& log, const AdifSettings& settings,
                      std::shared_ptr<RecordStream> records) {
  std::string head = std::string(kProgramName) + " ADIF export\r\n";
  appendAdifField(head, "ADIF_VER", "3.1.4");
  appendAdifField(head, "PROGRAMID", kProgramName);
  appendAdifField(head, "PROGRAMVERSION", kProgramVersion);
  appendAdifField(head, "CREATED_TIMESTAMP", settings.createdTimestamp);
  head += "<EOH>\r\n";
  auto append = [constants = constantsOf(log, settings), settings](std::string& out, const ExportRecord& r) {
    if (r.written()) appendRecord(out, constants, r, settings);
  };
  // A record's fields are its own: the text needs no decision.
  if (records) return {head, std::move(records), append, "", TextPieces::Needs::Split};
  return {head, log, append, "", TextPieces::Needs::Split};
}

}  // namespace exporter
