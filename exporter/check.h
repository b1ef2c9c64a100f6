// The check before submission: what a contest manager's robot would refuse or
// score against the operator, one finding per record and reason. The check
// only reads; the contest files stay as they are.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "exporter/bands.h"
#include "exporter/export_log.h"
#include "exporter/header_file.h"

namespace exporter {

struct Finding {
  int line = 0;              // the record's place in the log, for the order; 0 for the header
  std::string contact;       // "QSO 007 DL1ABC", "Nummer 005"; empty for the header
  std::string reason;        // UTF-8, in the operator's language; texts from the files as glyphs
  bool aboutRecord = false;  // names the record at `line`
};

// A text of the files (CP437) as the terminal shows it: in »«, control bytes
// as their glyphs.
std::string quoted(std::string_view cp437);

// The findings of the records in log order, then the serial numbers missing
// from the log, then those of the header, each handed to `emit` as it is
// found (a pass of its own over the log).
void checkLog(const ExportLog& log, const HeaderValues& header,
              const std::function<void(const Finding&)>& emit);

// The same check record by record, for a pass over the log that also writes
// a file: every record in log order, then finish() once after the last.
class LogCheck {
 public:
  LogCheck(const ExportLog& log, const HeaderValues& header, std::function<void(const Finding&)> emit);
  void record(const ExportRecord& r);
  void finish();

  // How the findings name a repeat's first contact, kept for the next
  // repeats of the same station: of a few stations at a time, each in its
  // own place of kFirstContacts by its number (stations worked in turn).
  static constexpr std::size_t kFirstContacts = 64;
  struct FirstContact {
    const StationIndex* stations = nullptr;
    std::uint32_t station = 0;
    std::string name;
  };
  // The hash of the line of each station's first contact, for the stations
  // worked again.
  using FirstLines = std::unordered_map<std::uint32_t, std::uint64_t>;

 private:
  const ExportLog& log_;
  const HeaderValues& header_;
  std::function<void(const Finding&)> emit_;
  std::vector<std::uint8_t> serialsSeen_;  // how often each serial number was given out, up to 2
  std::optional<DateTime> before_;         // of the last record of the files before
  Finding finding_;                        // each finding of a record made here
  std::array<FirstContact, kFirstContacts> firstContacts_;
  FirstLines firstLines_;
  std::optional<Band> band_;  // the contest's, from the header's PBand
};

// The same, collected.
std::vector<Finding> checkLog(const ExportLog& log, const HeaderValues& header);

// "QSO 007 DL1ABC: reason", "Nummer 005: reason" or "Kopf: reason".
std::string findingLine(const Finding& finding);

}  // namespace exporter
