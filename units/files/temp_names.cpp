// A temporary file lives from its creation to its rename (or, for a created
// file, its second name's removal); a process killed in between leaves it. Its
// name tells which process wrote it, and the system tells whether that process
// is still there: /proc gives a running process's start, which tells a number
// taken again by a later process from the writer.
#include "units/files/temp_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <map>
#include <vector>

#include "units/files/file_io.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"
#include "units/text/upper_case.h"

namespace units {
namespace {

constexpr std::string_view kTempEnd = ".tmp";
// A process that started this much later than a temporary file's last change
// cannot have written it; the margin covers the clock being set meanwhile.
constexpr std::time_t kLaterStart = 60;

struct PathParts {
  std::string folder, name, path;
};

PathParts partsOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path, path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1), path};
}

std::string entryPath(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// A digit run of `text` from `at`, as a number; `at` moves behind it.
std::optional<long long> numberAt(std::string_view text, std::size_t& at) {
  if (at >= text.size() || text[at] < '0' || text[at] > '9') return std::nullopt;
  long long value = 0;
  const char* first = text.data() + at;
  auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  if (error != std::errc()) return std::nullopt;
  at += static_cast<std::size_t>(end - first);
  return value;
}

// A small file of /proc, whole; empty when it cannot be read.
std::string procFile(const std::string& path) {
  std::string content;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return content;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return content;
}

// When the running process `pid` started, in seconds since the epoch.
std::optional<std::time_t> processStart(pid_t pid) {
  const std::string stat = procFile("/proc/" + std::to_string(pid) + "/stat");
  const std::string system = procFile("/proc/stat");
  // The command name in brackets may hold blanks and brackets: the fields
  // count from the last closing one, and the start is the 22nd field.
  std::size_t at = stat.rfind(')');
  for (int field = 2; field < 22 && at != std::string::npos; ++field) at = stat.find(' ', at + 1);
  std::size_t boot = system.find("\nbtime ");
  if (at == std::string::npos || boot == std::string::npos) return std::nullopt;
  ++at;
  boot += 7;
  const std::optional<long long> ticks = numberAt(stat, at), booted = numberAt(system, boot);
  const long perSecond = ::sysconf(_SC_CLK_TCK);
  if (!ticks || !booted || perSecond <= 0) return std::nullopt;
  return static_cast<std::time_t>(*booted + *ticks / perSecond);
}

// Whether the process that wrote a temporary file last changed at
// `lastChange` has gone. This process's own files are never taken for gone.
bool writerGone(pid_t pid, std::time_t lastChange) {
  if (pid == ::getpid()) return false;
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  const std::optional<std::time_t> started = processStart(pid);
  return started && *started > lastChange + kLaterStart;
}

// The entries of a folder that name a temporary file of one of `files`,
// with their writers; none for a missing folder.
std::vector<std::pair<std::string, pid_t>> tempsIn(const std::string& folder,
                                                   const std::vector<PathParts>& files) {
  std::vector<std::pair<std::string, pid_t>> found;
  DIR* dir = ::opendir(cp437ToUtf8(folder).c_str());
  if (dir == nullptr) {
    if (errno == ENOENT || errno == ENOTDIR) return found;
    throw fileError(files.front().path, FileAction::Find, errno);
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = utf8ToCp437(entry->d_name);
    if (cp437ToUtf8(name) != entry->d_name) continue;
    for (const PathParts& file : files) {
      if (std::optional<pid_t> writer = tempNameWriter(name, file.name)) found.emplace_back(name, *writer);
    }
  }
  ::closedir(dir);
  return found;
}

// Removes the leftover temporary files of `files`, all in `folder`.
int removeLeftoversIn(const std::string& folder, const std::vector<PathParts>& files) {
  int removed = 0;
  for (const auto& [name, writer] : tempsIn(folder, files)) {
    const std::string file = cp437ToUtf8(entryPath(folder, name));
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (writerGone(writer, info.st_mtime) && ::unlink(file.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace

std::string tempNameFor(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + std::string(kTempEnd);
}

std::optional<pid_t> tempNameWriter(std::string_view entryName, std::string_view fileName) {
  if (fileName.empty() || entryName.size() <= fileName.size() + kTempEnd.size() ||
      upperCaseText(std::string(entryName.substr(0, fileName.size()))) !=
          upperCaseText(std::string(fileName)) ||
      !entryName.ends_with(kTempEnd)) {
    return std::nullopt;
  }
  // ".<process>-<n>" between the file's name and the end.
  const std::string_view middle =
      entryName.substr(fileName.size(), entryName.size() - fileName.size() - kTempEnd.size());
  std::size_t at = 1;
  if (!middle.starts_with('.')) return std::nullopt;
  const std::optional<long long> pid = numberAt(middle, at);
  if (!pid || at >= middle.size() || middle[at] != '-') return std::nullopt;
  ++at;
  if (!numberAt(middle, at) || at != middle.size()) return std::nullopt;
  if (*pid <= 0 || *pid != static_cast<pid_t>(*pid)) return std::nullopt;
  return static_cast<pid_t>(*pid);
}

int removeLeftoverTemps(const std::vector<std::string>& paths) {
  // The files by folder, each written as given and through a link.
  std::map<std::string, std::vector<PathParts>> byFolder;
  for (const std::string& path : paths) {
    for (const std::string& written : {path, replacementTarget(path)}) {
      const PathParts parts = partsOf(written);
      std::vector<PathParts>& files = byFolder[parts.folder];
      if (std::none_of(files.begin(), files.end(), [&](const PathParts& f) { return f.name == parts.name; }))
        files.push_back(parts);
    }
  }
  int removed = 0;
  for (const auto& [folder, files] : byFolder) removed += removeLeftoversIn(folder, files);
  return removed;
}

}  // namespace units
