#include "exporter/check.h"

#include <algorithm>

#include "exporter/ascii_text.h"
#include "units/console/terminal_caps.h"
#include "units/text/cp437.h"

namespace exporter {
namespace {

// The longest part of a call is its own: "DL1ABC" of "DL1ABC/P" and "OE/DL1ABC".
std::string_view basePart(std::string_view call) {
  std::size_t slash = call.find('/');
  if (slash == std::string_view::npos) return call;
  std::string_view before = call.substr(0, slash), after = call.substr(slash + 1);
  return before.size() >= after.size() ? before : after;
}

void checkSerials(const ExportLog& log, std::vector<Finding>& findings) {
  std::vector<int> seen;
  long highest = 0;
  for (const ExportRecord& r : log.records) {
    if (!r.sentReport) continue;
    long n = r.sentReport->number;
    highest = std::max(highest, n);
    if (n >= static_cast<long>(seen.size())) seen.resize(static_cast<std::size_t>(n) + 1, 0);
    if (++seen[static_cast<std::size_t>(n)] == 2) {
      findings.push_back(
          {r.serial, contactOf(r), "laufende Nummer " + serialText(n) + " kommt mehrfach vor", true});
    }
  }
  for (long n = 1; n < highest; ++n) {
    if (seen[static_cast<std::size_t>(n)] == 0) {
      findings.push_back({static_cast<int>(n), "Nummer " + serialText(n), "fehlt im Log"});
    }
  }
}

void checkRecord(const ExportLog& log, const ExportRecord& r, const DateTime* before,
                 std::vector<Finding>& findings) {
  auto add = [&](std::string reason) {
    findings.push_back({r.serial, contactOf(r), std::move(reason), true});
  };
  if (r.call.empty()) {
    add("kein Rufzeichen");
  } else if (!isCallsignShape(r.call)) {
    add(quoted(r.call) + " hat nicht die Form eines Rufzeichens");
  }
  if (!r.call.empty() && basePart(r.call) == basePart(log.station.ownCall))
    add("das eigene Rufzeichen im Log");
  if (!r.sentReport) add("gesendeter Rapport " + quoted(r.sent) + " ist kein Rapport mit Nummer");
  if (!r.receivedReport) {
    add("empfangener Rapport " + quoted(r.received) + " ist kein Rapport mit Nummer");
  } else if (r.receivedReport->eitherWay && (!r.sentReport || r.sentReport->rst.size() != 3)) {
    // Two splits fit; with a sent RST the three-digit report is what both sides gave.
    add("empfangener Rapport " + quoted(r.received) + " ist auf zwei Arten zu teilen: geschrieben als " +
        std::string(r.receivedReport->rst) + " und " + std::string(r.receivedReport->digits));
  }
  if (r.locator.empty()) {
    add("kein Locator");
  } else if (!isWellFormedLocator(r.locator)) {
    add("Locator " + quoted(r.locator) + " ist kein Locator");
  }
  if (!r.at) add("Datum oder Uhrzeit nicht lesbar");
  if (r.at && before != nullptr && *r.at < *before) add("Zeit läuft rückwärts");
  const ExportRecord& first = log.records.front();
  const ExportRecord& last = log.records.back();
  if (r.at && first.at && last.at) {
    auto day = [](const DateTime& t) { return t.year * 10000 + t.month * 100 + t.day; };
    if (day(*r.at) < day(*first.at) || day(*r.at) > day(*last.at))
      add("Datum außerhalb des ersten und letzten Tages");
  }
  std::string_view own = log.station.ownLocator;
  if (r.points == 1 && r.locator.size() >= 4 && own.size() >= 4 &&
      r.locator.substr(0, 4) == own.substr(0, 4)) {
    add("QSO im eigenen Großfeld mit 1 Punkt gewertet");
  }
  if (!r.points && !r.locator.empty()) add("keine Punkte");
}

void checkHeader(const ExportLog& log, const HeaderValues& header, std::vector<Finding>& findings) {
  auto value = [&](std::string_view key) {
    auto found = header.find(key);
    return found == header.end() ? std::string() : found->second;
  };
  if (log.station.ownCall.empty())
    findings.push_back({0, "", "PCall ist leer: kein eigenes Rufzeichen in der Stationsdatei"});
  if (!isWellFormedLocator(log.station.ownLocator) || log.station.ownLocator.size() != 6) {
    findings.push_back(
        {0, "",
         "PWWLo: der eigene Locator " + quoted(log.station.ownLocator) + " ist kein sechsstelliger Locator"});
  }
  const std::pair<const char*, const char*> needed[] = {
      {"TName",
       "TName ist leer: ohne Kontest-Namen nimmt der Auswerte-Robot das Log nicht an (--contest-name)"},
      {"PBand",
       "PBand ist leer: ohne Band nimmt der Auswerte-Robot die EDI-Datei nicht an, und die ADIF-Datei hat "
       "kein BAND (--band oder PBand in der Kopfdatei)"},
      {"RName",
       "RName ist leer: ohne Namen des Verantwortlichen nimmt der Auswerte-Robot das Log nicht an "
       "(Kopfdatei)"},
  };
  for (const auto& [key, reason] : needed) {
    if (value(key).empty()) findings.push_back({0, "", reason});
  }
}

}  // namespace

bool isCallsignShape(std::string_view call) {
  if (call.size() < 3 || call.size() > 14) return false;
  int slashes = 0;
  bool letter = false, digit = false;
  for (char c : call) {
    if (c == '/') {
      ++slashes;
    } else if (c >= 'A' && c <= 'Z') {
      letter = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else {
      return false;
    }
  }
  return slashes <= 1 && call.front() != '/' && call.back() != '/' && letter && digit;
}

std::vector<Finding> checkLog(const ExportLog& log, const HeaderValues& header) {
  std::vector<Finding> findings;
  checkSerials(log, findings);
  // Time is compared with the last record whose time could be read.
  const DateTime* before = nullptr;
  for (const ExportRecord& r : log.records) {
    checkRecord(log, r, before, findings);
    if (r.at) before = &*r.at;
  }
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  checkHeader(log, header, findings);
  return findings;
}

std::string contactOf(const ExportRecord& r) {
  std::string call = r.call.empty() ? std::string("ohne Rufzeichen") : units::terminalText(r.call);
  if (r.sentReport) return "QSO " + serialText(r.sentReport->number) + " " + call;
  return "Logzeile " + std::to_string(r.serial) + " " + call;
}

std::string quoted(std::string_view cp437) { return "»" + units::terminalText(cp437) + "«"; }

std::string findingLine(const Finding& f) {
  if (f.contact.empty()) return "Kopf: " + f.reason;
  return f.contact + ": " + f.reason;
}

}  // namespace exporter
