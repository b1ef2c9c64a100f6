// Each component is resolved inside the folder found for the components before
// it. Folder entries are UTF-8 names on disk; one that has no CP437 form is
// passed over, since no CP437 path could name it.
#include "units/files/case_insensitive_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "units/files/file_messages.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"
#include "units/text/upper_case.h"

namespace units {
namespace {

bool exists(const std::string& cp437Path) {
  struct stat st {};
  return ::lstat(cp437ToUtf8(cp437Path).c_str(), &st) == 0;
}

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The CP437 names of the folder's entries whose upper-cased name is `folded`.
std::vector<std::string> entriesMatching(const std::string& folder, const std::string& folded,
                                         const std::string& wholePath) {
  std::vector<std::string> found;
  DIR* dir = ::opendir(cp437ToUtf8(folder.empty() ? "." : folder).c_str());
  if (dir == nullptr) {
    // A missing folder holds no such file, which the caller's open reports;
    // any other failure would hide its reason behind "not found".
    if (errno == ENOENT || errno == ENOTDIR) return found;
    throw fileError(wholePath, FileAction::Find, errno);
  }
  while (const dirent* entry = ::readdir(dir)) {
    std::string utf8 = entry->d_name;
    std::string name = utf8ToCp437(utf8);
    if (cp437ToUtf8(name) != utf8) continue;
    if (upperCaseText(name) == folded) found.push_back(name);
  }
  ::closedir(dir);
  return found;
}

std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// The entry of `folder` that `name` stands for, if there is one.
std::optional<std::string> resolveComponent(const std::string& folder, const std::string& name,
                                            const std::string& wholePath) {
  if (name.empty() || name == "." || name == ".." || exists(join(folder, name))) return name;
  std::vector<std::string> found = entriesMatching(folder, upperCaseText(name), wholePath);
  if (found.empty()) return std::nullopt;
  if (found.size() > 1) {
    throw FatalError(msgCp437(kAmbiguousName, wholePath, found[0], found[1]));
  }
  return found.front();
}

}  // namespace

std::string findPathIgnoringCase(const std::string& path) {
  if (path.empty() || exists(path)) return path;
  std::vector<std::string> parts = components(path);
  // An absolute path starts with an empty component: the root folder.
  std::string result = parts.front().empty() ? "/" : "";
  std::size_t first = parts.front().empty() ? 1 : 0;
  for (std::size_t i = first; i < parts.size(); ++i) {
    std::optional<std::string> entry = resolveComponent(result, parts[i], path);
    if (!entry) {
      for (std::size_t j = i; j < parts.size(); ++j) result = join(result, parts[j]);
      return result;
    }
    result = join(result, *entry);
  }
  return result;
}

}  // namespace units
