// The map's input from the contest as the exporter read it: the station, the
// records as they were split, and the totals, big squares and countries the
// check and the EDI file give. Nothing is counted again.
#pragma once

#include <string>

#include "exporter/export_log.h"
#include "exporter/map/contest_map.h"

namespace exporter {

// `contestName` is CP437 and may be empty.
MapInput mapInputOf(const ExportLog& log, const std::string& contestName);

// The day of the first contact, or "first - last" when the log spans days,
// as "DD.MM.YYYY" in UT; empty when no time can be read.
std::string mapDateText(const ExportLog& log);

}  // namespace exporter
