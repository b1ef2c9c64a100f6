#include "exporter/check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "contest/locator.h"
#include "contest/log_record.h"
#include "exporter/ascii_text.h"
#include "exporter/bands.h"
#include "exporter/messages.h"
#include "exporter/station_index.h"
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
  // On equal lengths the part before the slash wins.
  return before.size() >= after.size() ? before : after;
}

// Whether the own locator changed after the contest: most of the contacts
// with a locator (and more than two) have points the own locator does not give.
bool mostScoresDiffer(const ExportLog& log) {
  // Strictly more than half: 3 differing of 5 gives 6 > 5 and holds; 3 of 6 does not, and then
  // each contact is named singly.
  return log.differingScores > 2 && log.differingScores * 2 > log.validCount;
}

std::uint64_t mixedBits(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

// Eight bytes at a time, each word multiplied into one of two lanes in
// turn (so that the multiplications do not wait for each other); the length
// and a final mix make lines of different lengths and bytes differ in every
// bit.
std::uint64_t lineHash(std::string_view line) {
  std::uint64_t lanes[2] = {0x9E3779B97F4A7C15ull ^ line.size(), 0xC2B2AE3D27D4EB4Full};
  std::size_t at = 0;
  for (; at + 8 <= line.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, line.data() + at, 8);
    std::uint64_t& h = lanes[at / 8 % 2];
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
  }
  std::uint64_t rest = 0;
  std::memcpy(&rest, line.data() + at, line.size() - at);
  return mixedBits(lanes[0] ^ rest ^ mixedBits(lanes[1]));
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

// The findings of one record, each made in `scratch`, whose texts keep their
// room from finding to finding: a log of many findings names nearly every
// record. The record's name is made once for all its findings.
class RecordFindings {
 public:
  RecordFindings(const ExportRecord& r, Finding& scratch, const Emit& emit)
      : r_(r), f_(scratch), emit_(emit) {}

  // The message with its arguments.
  template <class... Args>
  void add(const char* message, const Args&... args) {
    if (!named_) {
      f_.line = r_.serial;
      f_.aboutRecord = true;
      f_.contact.clear();
      const std::optional<long> sent =
          r_.sentReport ? std::optional<long>(r_.sentReport->number) : std::nullopt;
      appendContactName(f_.contact, r_.call, sent, r_.serial);
      named_ = true;
    }
    f_.reason.clear();
    units::appendMsg(f_.reason, message, args...);
    emit_(f_);
  }

 private:
  const ExportRecord& r_;
  Finding& f_;
  const Emit& emit_;
  bool named_ = false;
};

// A record the files leave out: why, so that the operator mends the log.
void checkLeftOut(const ExportRecord& r, RecordFindings& findings) {
  if (r.kind == RecordKind::NoContact) {
    findings.add(kEmptyLine);
  } else if (r.call.empty()) {
    findings.add(kNoCall);
  } else if (!isCallShape(r.callText)) {
    findings.add(kNotACall, quoted(r.call));
  }
  if (r.kind == RecordKind::NoContact || r.at) return;
  if (r.noSuchDay) {
    std::string_view time = r.time;
    bool timeBad = time.size() == 5 && (time.substr(0, 2) > "23" || time.substr(3, 2) > "59");
    if (timeBad) {
      findings.add(kNoSuchTime, quoted(r.time));
    } else {
      findings.add(kNoSuchDate, quoted(r.date));
    }
  } else {
    findings.add(kUnreadableTime);
  }
}

// "05.07.2025 14:00", as the operator reads it.
std::string dayAndTimeShown(const DateTime& t) {
  return units::msg(kDayAndTime, zeroPadded(t.day, 2), zeroPadded(t.month, 2), zeroPadded(t.year, 4),
                    zeroPadded(t.hour, 2), zeroPadded(t.minute, 2));
}

// A contact the rig stamped outside the contest's band: a robot counts it on
// the contest's band.
void checkBand(const ExportRecord& r, const std::optional<Band>& band, RecordFindings& findings) {
  if (!r.rig || !band || contest::bandOfFrequency(r.rig->kHz) == band) return;
  findings.add(kOutsideBand, contest::megahertzText(r.rig->kHz), band->edi);
}

// The reports: each readable, the serial of at most four digits, a received
// report that splits one way only and of the sent report's shape.
void checkReports(const ExportRecord& r, RecordFindings& findings) {
  if (!r.sentReport) findings.add(kSentNoReport, quoted(r.sent));
  if (r.sentReport && r.sentReport->number > 9999) findings.add(kSentFiveDigits, r.sentReport->digits);
  if (!r.receivedReport) {
    findings.add(kReceivedNoReport, quoted(r.received));
  } else if (r.receivedReport->eitherWay) {
    // Two splits fit, and no sent report tells which.
    findings.add(kReceivedEitherWay, quoted(r.received), r.receivedReport->rst, r.receivedReport->digits);
  } else if (r.receivedReport->otherShape) {
    // A contact of mixed modes, or a report mistyped: the operator knows.
    const bool sentPhone = r.sentReport->rst.size() == 2;
    findings.add(sentPhone ? kSentRsReceivedRst : kSentRstReceivedRs, quoted(r.sentReport->rst),
                 quoted(r.receivedReport->rst));
  }
}

// A repeat of a station, and the log's mark where it says otherwise. The
// first contact's name is kept for the repeats of its station that follow;
// whether a repeat is its first contact's very line is told by the line's
// hash, kept from the first contact of each station worked again (two
// different lines are taken for the same one about once in 2^64).
void checkDuplicate(const ExportRecord& r, LogCheck::FirstContact& named, LogCheck::FirstLines& firstLines,
                    RecordFindings& findings) {
  if (r.duplicate && !r.marked) {
    if (named.stations != r.stations || named.station != r.station || named.name.empty()) {
      named.name.clear();
      r.appendFirstContact(named.name);
      named.stations = r.stations;
      named.station = r.station;
    }
    const auto first = firstLines.find(r.station);
    const bool sameLine = first != firstLines.end() && first->second == lineHash(r.line);
    findings.add(sameLine ? kRepeatedLine : kUnmarkedDuplicate, named.name);
  } else if (!r.duplicate && r.marked) {
    findings.add(kMarkedFirst, r.score);
  }
}

void checkRecord(const ExportLog& log, const ExportRecord& r, const std::optional<DateTime>& before,
                 LogCheck::FirstContact& first, LogCheck::FirstLines& firstLines, RecordFindings& findings) {
  if (!r.written()) {
    checkLeftOut(r, findings);
    return;
  }
  if (!r.inPeriod) {
    findings.add(kOutsidePeriod, dayAndTimeShown(log.settings.period->start),
                 dayAndTimeShown(log.settings.period->end));
    return;
  }
  if (basePart(r.callText) == basePart(log.station.ownCall)) findings.add(kOwnCall);
  checkReports(r, findings);
  // Points the log gave a contact that has none now are said with it.
  const bool pointsInLog = r.points.value_or(0) != 0;
  const long logged = r.points.value_or(0);
  if (r.locator.empty()) {
    if (pointsInLog) {
      findings.add(kNoLocatorZero, logged);
    } else {
      findings.add(kNoLocator);
    }
  } else if (r.wwl.empty()) {
    if (pointsInLog) {
      findings.add(kNotALocatorZero, quoted(r.locator), logged);
    } else {
      findings.add(kNotALocator, quoted(r.locator));
    }
  }
  checkDuplicate(r, first, firstLines, findings);
  // Points that differ one by one are named; where most differ, the own
  // locator has changed since the contest, said once for the header.
  if (r.scoreDiffers && !mostScoresDiffer(log)) {
    if (r.points) {
      findings.add(kPointsDiffer, *r.points, r.loggerScore);
    } else {
      findings.add(kNoPointsLogged, r.loggerScore);
    }
  }
  if (before && *r.at < *before) findings.add(kTimeBackwards);
  auto day = [](const DateTime& t) { return t.year * 10000 + t.month * 100 + t.day; };
  if (day(*r.at) < day(*log.firstDay) || day(*r.at) > day(*log.lastDay)) findings.add(kOutsideDays);
  std::string_view own = log.station.ownLocator;
  if (r.score == 1 && own.size() >= 4 && r.wwl.substr(0, 4) == contest::foldLocator(own.substr(0, 4))) {
    findings.add(kOwnSquareOnePoint);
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
  RecordFindings findings(r, finding_, emit_);
  // The line of a station's first contact, for its repeats.
  if (r.written() && r.stations != nullptr && !r.duplicate && r.stations->repeated(r.station))
    firstLines_[r.station] = lineHash(r.line);
  checkRecord(log_, r, before_, firstContacts_[r.station % kFirstContacts], firstLines_, findings);
  if (r.written()) checkBand(r, band_, findings);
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
