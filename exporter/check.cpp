#include "exporter/check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

#include "contest/locator.h"
#include "contest/log_record.h"
#include "exporter/ascii_text.h"
#include "exporter/bands.h"
#include "units/console/terminal_caps.h"
#include "units/text/cp437.h"
#include "units/text/messages.h"

namespace exporter {
namespace {

// The longest part of a call is its own: "DL1ABC" of "DL1ABC/P" and "OE/DL1ABC".
std::string_view basePart(std::string_view call) {
  std::size_t slash = call.find('/');
  if (slash == std::string_view::npos) return call;
  std::string_view before = call.substr(0, slash), after = call.substr(slash + 1);
  return before.size() >= after.size() ? before : after;
}

// Whether the own locator changed after the contest: most of the contacts
// with a locator (and more than two) have points the own locator does not give.
bool mostScoresDiffer(const ExportLog& log) {
  return log.differingScores > 2 && log.differingScores * 2 > log.validCount;
}

using Emit = std::function<void(const Finding&)>;

constexpr const char* kOutsideBand = N_("Frequenz %1$s MHz außerhalb des Kontest-Bands %2$s");

// The serial numbers given out: each once, none missing below the highest.
void seeSerial(std::vector<std::uint8_t>& seen, const ExportRecord& r, const Emit& emit) {
  if (!r.sentReport) return;
  auto n = static_cast<std::size_t>(r.sentReport->number);
  if (n >= seen.size()) seen.resize(n + 1, 0);
  if (seen[n] < 2 && ++seen[n] == 2) {
    emit({r.serial, contactOf(r),
          "laufende Nummer " + contest::serialText(r.sentReport->number) + " kommt mehrfach vor", true});
  }
}

void missingSerials(const std::vector<std::uint8_t>& seen, const Emit& emit) {
  for (std::size_t n = 1; n + 1 < seen.size(); ++n) {
    if (seen[n] == 0)
      emit({static_cast<int>(n), "Nummer " + contest::serialText(static_cast<long>(n)), "fehlt im Log"});
  }
}

// The log's points for a finding: "2408", or "keine".
std::string logPointsText(const ExportRecord& r) { return r.points ? std::to_string(*r.points) : "keine"; }

// A record the files leave out: why, so that the operator mends the log.
void checkLeftOut(const ExportRecord& r, const Emit& emit) {
  auto add = [&](std::string reason) {
    emit({r.serial, contactOf(r), std::move(reason) + ", nicht in EDI- und ADIF-Datei", true});
  };
  if (r.kind == RecordKind::NoContact) {
    add("leere Zeile, keine QSO");
  } else if (r.call.empty()) {
    add("kein Rufzeichen");
  } else if (!isCallShape(r.callText)) {
    add(quoted(r.call) + " hat nicht die Form eines Rufzeichens");
  }
  if (r.kind == RecordKind::NoContact || r.at) return;
  if (r.noSuchDay) {
    std::string_view time = r.time;
    bool timeBad = time.size() == 5 && (time.substr(0, 2) > "23" || time.substr(3, 2) > "59");
    add(timeBad ? "Uhrzeit " + quoted(r.time) + " gibt es nicht"
                : "Datum " + quoted(r.date) + " gibt es nicht");
  } else {
    add("Datum oder Uhrzeit nicht lesbar");
  }
}

// "05.07.2025 14:00 bis 06.07.2025 14:00 UT", as the operator reads it.
std::string periodShown(const contest::ContestPeriod& period) {
  auto shown = [](const DateTime& t) {
    char text[24];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d", t.day, t.month, t.year, t.hour, t.minute);
    return std::string(text);
  };
  return shown(period.start) + " bis " + shown(period.end) + " UT";
}

// A contact the rig stamped outside the contest's band: a robot counts it on
// the contest's band.
void checkBand(const ExportRecord& r, const std::optional<Band>& band, const Emit& emit) {
  if (!r.rig || !band || contest::bandOfFrequency(r.rig->kHz) == band) return;
  emit({r.serial, contactOf(r), units::msg(kOutsideBand, contest::megahertzText(r.rig->kHz), band->edi),
        true});
}

void checkRecord(const ExportLog& log, const ExportRecord& r, const std::optional<DateTime>& before,
                 const Emit& emit) {
  if (!r.written()) {
    checkLeftOut(r, emit);
    return;
  }
  auto add = [&](std::string reason) { emit({r.serial, contactOf(r), std::move(reason), true}); };
  if (!r.inPeriod) {
    add("außerhalb des Kontest-Zeitraums " + periodShown(*log.settings.period) +
        ": nicht gewertet, nicht in der EDI-Datei");
    return;
  }
  if (basePart(r.callText) == basePart(log.station.ownCall)) add("das eigene Rufzeichen im Log");
  if (!r.sentReport) add("gesendeter Rapport " + quoted(r.sent) + " ist kein Rapport mit Nummer");
  if (r.sentReport && r.sentReport->number > 9999) {
    add("gesendete laufende Nummer " + std::string(r.sentReport->digits) +
        " hat mehr als vier Ziffern: so geschrieben, nimmt der Auswerte-Robot die EDI-Datei nicht an");
  }
  if (!r.receivedReport) {
    add("empfangener Rapport " + quoted(r.received) +
        " ist kein Rapport mit Nummer: nicht gewertet, 0 Punkte");
  } else if (r.receivedReport->eitherWay) {
    // Two splits fit, and no sent report tells which.
    add("empfangener Rapport " + quoted(r.received) + " ist auf zwei Arten zu teilen: geschrieben als " +
        std::string(r.receivedReport->rst) + " und " + std::string(r.receivedReport->digits));
  } else if (r.receivedReport->otherShape) {
    // A contact of mixed modes, or a report mistyped: the operator knows.
    const bool sentPhone = r.sentReport->rst.size() == 2;
    add("gesendeter Rapport " + quoted(r.sentReport->rst) + (sentPhone ? " ist RS" : " ist RST") +
        ", empfangener " + quoted(r.receivedReport->rst) + (sentPhone ? " RST" : " RS") +
        ": Betriebsarten gemischt?");
  }
  bool pointsInLog = r.points.value_or(0) != 0;
  std::string zero = pointsInLog ? ": 0 Punkte statt " + logPointsText(r) : "";
  if (r.locator.empty()) {
    add("kein Locator, unvollständig" + zero);
  } else if (r.wwl.empty()) {
    add("Locator " + quoted(r.locator) + " ist kein Locator, unvollständig" + zero);
  }
  if (r.duplicate && !r.marked) {
    std::string first = r.firstContact();
    add(r.repeatedLine()
            ? "dieselbe Zeile wie " + first + ": als doppelt mit 0 Punkten geschrieben"
            : "doppelt zu " + first + ", im Log nicht markiert: als doppelt mit 0 Punkten geschrieben");
  } else if (!r.duplicate && r.marked) {
    add("im Log als doppelt markiert, ist aber das erste QSO dieser Station: gewertet mit " +
        std::to_string(r.score) + " Punkten");
  }
  // Points that differ one by one are named; where most differ, the own
  // locator has changed since the contest, said once for the header.
  if (r.scoreDiffers && !mostScoresDiffer(log)) {
    add("Punkte im Log " + logPointsText(r) + ", nach der Regel des Loggers " +
        std::to_string(r.loggerScore));
  }
  if (before && *r.at < *before) add("Zeit läuft rückwärts");
  auto day = [](const DateTime& t) { return t.year * 10000 + t.month * 100 + t.day; };
  if (day(*r.at) < day(*log.firstDay) || day(*r.at) > day(*log.lastDay))
    add("Datum außerhalb des ersten und letzten Tages");
  std::string_view own = log.station.ownLocator;
  if (r.score == 1 && own.size() >= 4 && r.wwl.substr(0, 4) == contest::foldLocator(own.substr(0, 4))) {
    add("QSO im eigenen Großfeld mit 1 Punkt gewertet");
  }
}

void checkHeader(const ExportLog& log, const HeaderValues& header, const Emit& emit) {
  auto value = [&](std::string_view key) {
    auto found = header.find(key);
    return found == header.end() ? std::string() : found->second;
  };
  if (log.writtenCount == 0) emit({0, "", "Das Log enthält keine QSO: EDI- und ADIF-Datei ohne QSOs"});
  if (mostScoresDiffer(log)) {
    emit({0, "",
          "Die Punkte von " + std::to_string(log.differingScores) +
              " QSOs passen nicht zum eigenen Locator " + quoted(log.station.ownLocator) +
              " (nach dem Kontest geändert?): geschrieben die aus ihm gerechneten"});
  }
  if (log.station.ownCall.empty())
    emit({0, "", "PCall ist leer: kein eigenes Rufzeichen in der Stationsdatei"});
  // The station file's texts in the EDI header, where a character without an
  // ASCII form is left out.
  const std::pair<const char*, std::string_view> stationTexts[] = {
      {"PCall", log.station.ownCall},
      {"PSect", value("PSect").empty() ? std::string_view(log.station.group) : std::string_view()}};
  for (const auto& [key, text] : stationTexts) {
    if (FoldedText folded = foldCp437(text); !folded.unfolded.empty()) {
      emit({0, "",
            std::string(key) + " " + quoted(text) +
                ": ohne Entsprechung in 7-Bit-ASCII, weggelassen: " + namedCharacters(folded.unfolded)});
    }
  }
  if (!log.ownLocatorKnown) {
    emit(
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
    if (value(key).empty()) emit({0, "", reason});
  }
}

}  // namespace

LogCheck::LogCheck(const ExportLog& log, const HeaderValues& header, std::function<void(const Finding&)> emit)
    : log_(log), header_(header), emit_(std::move(emit)) {
  // The run has put the contest's band into PBand as the EDI file names it.
  if (auto given = header_.find("PBand"); given != header_.end()) band_ = findBand(given->second);
}

void LogCheck::record(const ExportRecord& r) {
  seeSerial(serialsSeen_, r, emit_);
  checkRecord(log_, r, before_, emit_);
  if (r.written()) checkBand(r, band_, emit_);
  if (r.written()) before_ = r.at;
}

void LogCheck::finish() {
  missingSerials(serialsSeen_, emit_);
  checkHeader(log_, header_, emit_);
}

void checkLog(const ExportLog& log, const HeaderValues& header, const Emit& emit) {
  LogCheck check(log, header, emit);
  RecordStream stream(log);
  while (const ExportRecord* r = stream.next()) check.record(*r);
  check.finish();
}

std::vector<Finding> checkLog(const ExportLog& log, const HeaderValues& header) {
  std::vector<Finding> findings;
  checkLog(log, header, [&findings](const Finding& f) { findings.push_back(f); });
  return findings;
}

std::string quoted(std::string_view cp437) { return "»" + units::terminalText(cp437) + "«"; }

std::string findingLine(const Finding& f) {
  if (f.contact.empty()) return "Kopf: " + f.reason;
  return f.contact + ": " + f.reason;
}

}  // namespace exporter
