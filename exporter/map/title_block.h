// The title block beside the map: the station, the contest, the evaluator's
// figures, the worked countries and the legend of the map's colours.
#pragma once

#include <string>

#include "exporter/map/contest_map.h"

namespace exporter {

void drawTitleBlock(std::string& svg, const MapInput& input);

}  // namespace exporter
