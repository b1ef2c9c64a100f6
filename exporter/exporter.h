// The exporter's run: the contest files read, the check printed (with what
// the map leaves out), the EDI and the ADIF file and the map written aside and
// renamed into place beside the contest files.
#pragma once

#include <ostream>
#include <string>

#include "exporter/options.h"

namespace exporter {

// Status 0, or 3 with --strict and findings. A file that is missing, cannot
// be read or cannot be written, and an output file that is read-only, throw
// FatalError (status 1) before anything is written; a written file is either
// whole under its name or not there.
int runExporter(const ExportOptions& options, std::ostream& out);

// "YYYYMMDD HHMMSS" in UTC: now, or $SOURCE_DATE_EPOCH when it is set.
std::string creationTimestamp();

}  // namespace exporter
