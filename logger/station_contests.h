// The station a contest belongs to, as its folder holds it now: the contests
// whose contest files name the same contest and period
// (contest::stationContests), one band each, ordered by band; and the
// notices about it and about its logs, in CP437.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contest/bands.h"
#include "logger/band_log.h"

namespace logger {

// A contest of the station and its band (its contest file's `band`).
struct StationContest {
  std::string name;  // as the folder holds it, CP437
  std::optional<contest::Band> band;
  std::string label;  // the band in MHz ("432"), else the name cut, for the panel
  bool own = false;
};

// The station of `ownLogFile` (CP437) as its folder holds it now, ordered by
// band (contests without one last); only the own contest when its contest
// file names no contest and no period.
std::vector<StationContest> findStation(const std::string& ownLogFile);

// The log of the station's contest `contest` (CP437), beside `ownLogFile`:
// a system path.
std::filesystem::path stationLogPath(const std::string& ownLogFile, const std::string& contest);

// Whether the own contest file names a contest or a period, so that other
// contests may join it. A contest file that is there but cannot be read
// throws FatalError naming it, as any contest file does.
bool mayFormStation(const std::string& ownLogFile);

// The notices about the station, CP437: two contests that claim one band, a
// contest without a band its file names.
std::vector<std::string> stationNotices(const std::vector<StationContest>& station);

// The band the contest file beside `ownLogFile` (CP437) names with `band`;
// none without the file, the key or a band of the table.
std::optional<contest::Band> ownContestBand(const std::string& ownLogFile);

// The folder of the contest `ownLogFile` (CP437): a system path.
std::filesystem::path stationFolder(const std::string& ownLogFile);

// The notice of a band log's fault, CP437: "Band 432 (juni70.log): nicht lesbar".
std::string bandLogNotice(std::string_view label, std::string_view fileName, BandLogFault fault);

}  // namespace logger
