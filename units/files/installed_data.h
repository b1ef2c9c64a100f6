// The data an installed program was installed with (the country file, the
// sample contest). A program from a build folder has none: it takes its data
// from the current folder only, and a missing file stays an error there.
#pragma once

#include <optional>
#include <string>

namespace units {

// True when the running program's executable lies in the folder `bindir`
// (symbolic links resolved on both sides): it is the installed program.
bool runsFromFolder(const std::string& bindir);

// The installed copy of the data file `name` (CP437, as every path) for a
// program whose current folder has no `name` in any letter case: the path of
// `name` in `datadir` (UTF-8, as compiled in) when it exists there. Nothing
// when the current folder has the file, or the installation has none.
std::optional<std::string> installedCopyOf(const std::string& name, const std::string& datadir);

}  // namespace units
