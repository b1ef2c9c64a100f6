/*
 * Tells an installed program from others and finds its data files, asking the file system anew on
 * each call.
 */
#include "units/files/installed_data.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "units/files/case_insensitive_path.h"
#include "units/text/cp437.h"

namespace units {
namespace {

// Every stat failure counts as absent, even a dangling link or a folder that may not be searched.
bool existsUtf8(const std::string& utf8Path) {
  struct stat st {};
  return ::stat(utf8Path.c_str(), &st) == 0;
}

}  // namespace

bool runsFromFolder(const std::string& bindir) {
  std::error_code err;
  std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", err);
  if (err) return false;
  std::filesystem::path folder = std::filesystem::canonical(bindir, err);
  // The parent must match exactly: for bindir /usr/bin, /usr/bin/sub/prog gives false.
  return !err && exe.parent_path() == folder;
}

std::optional<std::string> installedCopyOf(const std::string& name, const std::string& datadir) {
  if (existsUtf8(cp437ToUtf8(findPathIgnoringCase(name)))) return std::nullopt;
  // Only the name is converted; datadir is UTF-8 already.
  std::string installed = datadir + "/" + cp437ToUtf8(name);
  if (!existsUtf8(installed)) return std::nullopt;
  return utf8ToCp437(installed);
}

}  // namespace units
