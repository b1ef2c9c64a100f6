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
  int serial = 0;      // the record's serial number; 0 for the header
  std::string reason;  // German, UTF-8
};

// The findings of the records in log order, then those of the header.
std::vector<Finding> checkLog(const ExportLog& log, const HeaderValues& header);

// "QSO 007: reason" or "Kopf: reason".
std::string findingLine(const Finding& finding);

// True for letters A-Z and digits with at most one "/" part, a letter and a
// digit among them, 3 to 14 characters.
bool isCallsignShape(std::string_view call);

}  // namespace exporter
