// The messages of units/files, in German (UTF-8) as the catalogue's source;
// each is looked up where it is shown. Its failed operations have their
// messages in units/text (fileError).
#pragma once

#include "units/text/messages.h"

namespace units {

// Two entries a name given in the wrong letter case could mean (CP437).
inline constexpr const char* kAmbiguousName =
    N_("Die Datei »%1$s« ist mehrdeutig: mehrere Dateien heißen so, nur verschieden groß und klein "
       "geschrieben (%2$s, %3$s)");

}  // namespace units
