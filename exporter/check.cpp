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
#include "exporter/messages.h"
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

// The serial numbers given out: each once, none missing below the highest.
void seeSerial(std::vector<std::uint8_t>& seen, const ExportRecord& r, const Emit& emit) {
  if (!r.sentReport) return;
  auto n = static_cast<std::size_t>(r.sentReport->number);
  if (n >= seen.size()) seen.resize(n + 1, 0);
  if (seen[n] < 2 && ++seen[n] == 2) {
    emit({r.serial, contactOf(r), units::msg(kSerialTwice, contest::serialText(r.sentReport->number)), true});
  }
}

void missingSerials(const std::vector<std::uint8_t>& seen, const Emit& emit) {
  for (std::size_t n = 1; n + 1 < seen.size(); ++n) {
    if (seen[n] == 0)
      emit({static_cast<int>(n), units::msg(kMissingNumber, contest::serialText(static_cast<long>(n))),
            units::tr(kSerialMissing)});
  }
}

// A record the files leave out: why, so that the operator mends the log.
void checkLeftOut(const ExportRecord& r, const Emit& emit) {
  auto add = [&](std::string reason) { emit({r.serial, contactOf(r), std::move(reason), true}); };
  if (r.kind == RecordKind::NoContact) {
    add(units::tr(kEmptyLine));
  } else if (r.call.empty()) {
    add(units::tr(kNoCall));
  } else if (!isCallShape(r.callText)) {
    add(units::msg(kNotACall, quoted(r.call)));
  }
  if (r.kind == RecordKind::NoContact || r.at) return;
  if (r.noSuchDay) {
    std::string_view time = r.time;
    bool timeBad = time.size() == 5 && (time.substr(0, 2) > "23" || time.substr(3, 2) > "59");
    add(timeBad ? units::msg(kNoSuchTime, quoted(r.time)) : units::msg(kNoSuchDate, quoted(r.date)));
  } else {
    add(units::tr(kUnreadableTime));
  }
}

// "05.07.2025 14:00", as the operator reads it.
std::string dayAndTimeShown(const DateTime& t) {
  return units::msg(kDayAndTime, zeroPadded(t.day, 2), zeroPadded(t.month, 2), zeroPadded(t.year, 4),
                    zeroPadded(t.hour, 2), zeroPadded(t.minute, 2));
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
    add(units::msg(kOutsidePeriod, dayAndTimeShown(log.settings.period->start),
                   dayAndTimeShown(log.settings.period->end)));
    return;
  }
  if (basePart(r.callText) == basePart(log.station.ownCall)) add(units::tr(kOwnCall));
  if (!r.sentReport) add(units::msg(kSentNoReport, quoted(r.sent)));
  if (r.sentReport && r.sentReport->number > 9999) add(units::msg(kSentFiveDigits, r.sentReport->digits));
  if (!r.receivedReport) {
    add(units::msg(kReceivedNoReport, quoted(r.received)));
  } else if (r.receivedReport->eitherWay) {
    // Two splits fit, and no sent report tells which.
    add(units::msg(kReceivedEitherWay, quoted(r.received), r.receivedReport->rst, r.receivedReport->digits));
  } else if (r.receivedReport->otherShape) {
    // A contact of mixed modes, or a report mistyped: the operator knows.
    const bool sentPhone = r.sentReport->rst.size() == 2;
    add(units::msg(sentPhone ? kSentRsReceivedRst : kSentRstReceivedRs, quoted(r.sentReport->rst),
                   quoted(r.receivedReport->rst)));
  }
  // Points the log gave a contact that has none now are said with it.
  const bool pointsInLog = r.points.value_or(0) != 0;
  const long logged = r.points.value_or(0);
  if (r.locator.empty()) {
    add(pointsInLog ? units::msg(kNoLocatorZero, logged) : std::string(units::tr(kNoLocator)));
  } else if (r.wwl.empty()) {
    add(pointsInLog ? units::msg(kNotALocatorZero, quoted(r.locator), logged)
                    : units::msg(kNotALocator, quoted(r.locator)));
  }
  if (r.duplicate && !r.marked) {
    add(units::msg(r.repeatedLine() ? kRepeatedLine : kUnmarkedDuplicate, r.firstContact()));
  } else if (!r.duplicate && r.marked) {
    add(units::msg(kMarkedFirst, r.score));
  }
  // Points that differ one by one are named; where most differ, the own
  // locator has changed since the contest, said once for the header.
  if (r.scoreDiffers && !mostScoresDiffer(log)) {
    add(r.points ? units::msg(kPointsDiffer, *r.points, r.loggerScore)
                 : units::msg(kNoPointsLogged, r.loggerScore));
  }
  if (before && *r.at < *before) add(units::tr(kTimeBackwards));
  auto day = [](const DateTime& t) { return t.year * 10000 + t.month * 100 + t.day; };
  if (day(*r.at) < day(*log.firstDay) || day(*r.at) > day(*log.lastDay)) add(units::tr(kOutsideDays));
  std::string_view own = log.station.ownLocator;
  if (r.score == 1 && own.size() >= 4 && r.wwl.substr(0, 4) == contest::foldLocator(own.substr(0, 4))) {
    add(units::tr(kOwnSquareOnePoint));
  }
}

void checkHeader(const ExportLog& log, const HeaderValues& header, const Emit& emit) {
  auto value = [&](std::string_view key) {
    auto found = header.find(key);
    return found == header.end() ? std::string() : found->second;
  };
  if (log.writtenCount == 0) emit({0, "", units::tr(kNoContacts)});
  if (mostScoresDiffer(log))
    emit({0, "", units::msg(kLocatorChanged, log.differingScores, quoted(log.station.ownLocator))});
  if (log.station.ownCall.empty()) emit({0, "", units::tr(kNoOwnCall)});
  // The station file's texts in the EDI header, where a character without an
  // ASCII form is left out.
  const std::pair<const char*, std::string_view> stationTexts[] = {
      {"PCall", log.station.ownCall},
      {"PSect", value("PSect").empty() ? std::string_view(log.station.group) : std::string_view()}};
  for (const auto& [key, text] : stationTexts) {
    if (FoldedText folded = foldCp437(text); !folded.unfolded.empty()) {
      emit({0, "", units::msg(kNoAsciiForm, key, quoted(text), namedCharacters(folded.unfolded))});
    }
  }
  if (!log.ownLocatorKnown) {
    emit({0, "", units::msg(kOwnLocatorShort, quoted(log.station.ownLocator))});
  }
  const std::pair<const char*, const char*> needed[] = {
      {"TName", kNoTName}, {"PBand", kNoPBand}, {"RName", kNoRName}};
  for (const auto& [key, reason] : needed) {
    if (value(key).empty()) emit({0, "", units::tr(reason)});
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

std::string quoted(std::string_view cp437) { return units::msg(kQuoted, units::terminalText(cp437)); }

std::string findingLine(const Finding& f) {
  if (f.contact.empty()) return units::msg(kHeaderFinding, f.reason);
  return f.contact + ": " + f.reason;
}

}  // namespace exporter
