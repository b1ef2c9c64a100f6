// The band table of contest/bands.h, under the exporter's names.
#pragma once

#include "contest/bands.h"

namespace exporter {

using contest::Band;
using contest::findBand;

}  // namespace exporter
