#include "logger/side_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "logger/messages.h"
#include "units/text/cp437.h"

namespace logger {
namespace {

// The fault of a file by its kind; None for a regular file.
SideFileFault kindFault(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return SideFileFault::None;
  return S_ISDIR(info.st_mode) ? SideFileFault::Folder : SideFileFault::NotAFile;
}

struct FaultText {
  SideFileFault fault;
  const char* text;  // a message
};

constexpr FaultText kFaultTexts[] = {
    {SideFileFault::Missing, kFaultMissing},
    {SideFileFault::Folder, kFaultFolder},
    {SideFileFault::NotAFile, kFaultNotAFile},
    {SideFileFault::Unreadable, kFaultUnreadable},
    {SideFileFault::NoStationFile, kFaultNoStationFile},
};

}  // namespace

SideFile openSideFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return {-1, errno == ENOENT ? SideFileFault::Missing : SideFileFault::Unreadable};
  if (SideFileFault fault = kindFault(info); fault != SideFileFault::None) return {-1, fault};
  // Another file may have taken the name since: the open does not wait for a
  // FIFO, and what was opened is looked at again.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {-1, errno == ENOENT ? SideFileFault::Missing : SideFileFault::Unreadable};
  SideFileFault fault = ::fstat(fd, &info) != 0 ? SideFileFault::Unreadable : kindFault(info);
  if (fault != SideFileFault::None) {
    ::close(fd);
    return {-1, fault};
  }
  return {fd, SideFileFault::None};
}

SideFileFault readSideFile(int fd, std::string& text, std::uint64_t limit) {
  text.clear();
  std::vector<char> block(std::size_t{1} << 16);
  SideFileFault fault = SideFileFault::None;
  for (;;) {
    // One byte beyond the limit tells a file that holds more.
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), limit + 1 - text.size()));
    const ssize_t n = ::read(fd, block.data(), wanted);
    if (n > 0) {
      text.append(block.data(), static_cast<std::size_t>(n));
      if (text.size() <= limit) continue;
      fault = SideFileFault::TooLarge;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0) {
      fault = SideFileFault::Unreadable;
    }
    break;
  }
  ::close(fd);
  if (fault != SideFileFault::None) text.clear();
  return fault;
}

std::string faultText(SideFileFault fault) {
  if (fault == SideFileFault::TooLarge) return units::msgCp437(kFaultTooLarge, kSideFileLimit >> 20);
  for (const FaultText& f : kFaultTexts) {
    if (f.fault == fault) return screenText(f.text);
  }
  return {};
}

std::string sideFileNotice(SideFileFault fault, std::string_view path, std::size_t width) {
  // The message without the path: what is left of the row is the path's.
  const std::string head = units::msgCp437(kCallFileLeftOut, faultText(fault), "");
  std::string shown = units::utf8ToCp437(path);
  constexpr std::string_view kCut = "..";
  if (head.size() + shown.size() > width && width > head.size() + kCut.size())
    shown = std::string(kCut) + shown.substr(shown.size() - (width - head.size() - kCut.size()));
  return units::msgCp437(kCallFileLeftOut, faultText(fault), shown);
}

}  // namespace logger
