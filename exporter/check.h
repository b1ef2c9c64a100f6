// The check before submission: what a contest manager's robot would refuse or
// score against the operator, one finding per record and reason. The check
// only reads; the contest files stay as they are.
#pragma once

#include <string>
#include <vector>

#include "exporter/export_log.h"
#include "exporter/header_file.h"

namespace exporter {

struct Finding {
  int line = 0;              // the record's place in the log, for the order; 0 for the header
  std::string contact;       // "QSO 007 DL1ABC", "Nummer 005"; empty for the header
  std::string reason;        // German, UTF-8; texts from the files as glyphs
  bool aboutRecord = false;  // names the record at `line`
};

// How a finding names a record: its serial number and call, "QSO 007
// DL1ABC"; a record without a serial number by its line, "Logzeile 7 DL1ABC".
std::string contactOf(const ExportRecord& record);

// A text of the files (CP437) as the terminal shows it: in »«, control bytes
// as their glyphs.
std::string quoted(std::string_view cp437);

// The findings of the records in log order, then those of the header.
std::vector<Finding> checkLog(const ExportLog& log, const HeaderValues& header);

// "QSO 007 DL1ABC: reason", "Nummer 005: reason" or "Kopf: reason".
std::string findingLine(const Finding& finding);

}  // namespace exporter
