#include "exporter/adif_writer.h"

#include <cstdio>

#include "exporter/ascii_text.h"
#include "exporter/version.h"

namespace exporter {

std::string_view adifMode(ModeCode mode) {
  switch (mode) {
    case ModeCode::Ssb:
    case ModeCode::SsbCw:
      return "SSB";
    case ModeCode::Cw:
    case ModeCode::CwSsb:
      return "CW";
    case ModeCode::Am:
      return "AM";
    case ModeCode::Fm:
      return "FM";
    case ModeCode::Rtty:
      return "RTTY";
    case ModeCode::Sstv:
      return "SSTV";
    case ModeCode::Atv:
      return "ATV";
    case ModeCode::None:
      break;
  }
  return "";
}

std::string adifField(std::string_view name, std::string_view value) {
  if (value.empty()) return {};
  std::string field = "<";
  field += name;
  field += ':';
  field += std::to_string(value.size());
  field += '>';
  field += value;
  field += ' ';
  return field;
}

std::string adifRecord(const ExportLog& log, const ExportRecord& r, const AdifSettings& settings) {
  std::string s;
  s.reserve(256);
  s += adifField("CALL", asciiFromCp437(r.call));
  if (r.at) {
    char date[16], time[8];
    std::snprintf(date, sizeof date, "%04d%02d%02d", r.at->year, r.at->month, r.at->day);
    std::snprintf(time, sizeof time, "%02d%02d", r.at->hour, r.at->minute);
    s += adifField("QSO_DATE", date);
    s += adifField("TIME_ON", time);
  }
  if (settings.band) s += adifField("BAND", settings.band->adif);
  s += adifField("MODE", adifMode(modeOf(r, settings.mode)));
  if (r.sentReport) {
    s += adifField("RST_SENT", r.sentReport->rst);
    s += adifField("STX", std::to_string(r.sentReport->number));
  }
  if (r.receivedReport) {
    s += adifField("RST_RCVD", r.receivedReport->rst);
    s += adifField("SRX", std::to_string(r.receivedReport->number));
  }
  if (isWellFormedLocator(r.locator)) s += adifField("GRIDSQUARE", r.locator);
  if (isWellFormedLocator(log.station.ownLocator)) s += adifField("MY_GRIDSQUARE", log.station.ownLocator);
  s += adifField("STATION_CALLSIGN", asciiFromCp437(log.station.ownCall));
  if (r.distanceKm) s += adifField("DISTANCE", std::to_string(*r.distanceKm));
  s += adifField("CONTEST_ID", settings.contestId);
  s += "<EOR>\r\n";
  return s;
}

std::string adifText(const ExportLog& log, const AdifSettings& settings) {
  std::string text = std::string(kProgramName) + " ADIF export\r\n";
  text += adifField("ADIF_VER", "3.1.4");
  text += adifField("PROGRAMID", kProgramName);
  text += adifField("PROGRAMVERSION", kProgramVersion);
  text += adifField("CREATED_TIMESTAMP", settings.createdTimestamp);
  text += "<EOH>\r\n";
  text.reserve(text.size() + log.records.size() * 230);
  for (const ExportRecord& r : log.records) text += adifRecord(log, r, settings);
  return text;
}

}  // namespace exporter
