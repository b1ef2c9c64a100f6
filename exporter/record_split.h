// The split of a log line into the record the exporter decides (the fields of
// exporter/export_log.h's ExportRecord that the line alone gives), in two
// steps, so that a pass can start a look-up for the record's call between
// them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "exporter/export_log.h"

namespace exporter {

// The columns without their blanks, the duplicate mark and `serial`, every
// other field made as a new record has it (the record's texts keep their
// room, so that one record serves a whole pass).
void splitColumns(ExportRecord& r, std::string_view line, int serial);

// Then what the columns hold: the points, date and time (moved back by
// `utcOffsetHours` on the real calendar) and the reports.
void splitValues(ExportRecord& r, int utcOffsetHours);

// The call column of a line without its blanks, as splitColumns cuts it.
std::string_view callColumn(std::string_view line);

// Letters a-z in capitals, into `out`; every other byte as it is.
void assignUpperCase(std::string& out, std::string_view text);

// The sent serial number, where the sent report splits.
std::optional<long> sentNumberOf(const ExportRecord& r);

}  // namespace exporter
