// The temporary files beside a file that is replaced or created durably
// (units/files/file_io.h): their names, which carry the writing process, and
// their removal once that process is gone. Paths are CP437 texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace units {

// A temporary name beside `path` that no other process uses:
// "PATH.<process>-<n>.tmp", n counting this process's temporary files.
std::string tempNameFor(const std::string& path);

// The process a folder entry's name says wrote it as a temporary file of
// `fileName` (a name without folder, compared without regard to letter case,
// as the contest's files are found); nullopt for any other name.
std::optional<pid_t> tempNameWriter(std::string_view entryName, std::string_view fileName);

// Removes the temporary files of the files `paths` (beside each, and beside
// the file a symbolic link there leads to) whose writing process is gone:
// killed in the middle of a write, or ended by a power cut. A process of that
// number that runs now keeps the file unless it started clearly after the
// file's last change (a number taken again). Only regular files of that
// naming are touched, and a failure to remove one is passed over, since it
// costs nothing but room. Each folder is read once; one that exists but
// cannot be read throws FatalError naming the file, as a lookup of the file
// there would (units/files/case_insensitive_path.h). Returns how many were
// removed.
int removeLeftoverTemps(const std::vector<std::string>& paths);

}  // namespace units
