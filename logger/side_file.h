// The files the logger reads beside its contest: the call file and the logs
// of earlier contests. Only regular files are taken (a FIFO would hold up the
// open, a device or a folder never give an end), no more than a bound is read,
// and the reading runs on a thread that the program's end does not wait for,
// so no such file holds up the form, Alt+F10 or a signal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

namespace logger {

// The most that is taken of such a file: a larger one is no call file or
// contest log.
inline constexpr std::uint64_t kSideFileLimit = std::uint64_t{64} << 20;

// Why such a file is not taken.
enum class SideFileFault {
  None,
  Missing,
  Folder,
  NotAFile,  // a FIFO, a device or a socket
  TooLarge,
  Unreadable,
  NoStationFile,  // a NAME.log without its NAME.dat: no contest log
};

// A file opened for reading: its descriptor, or -1 and why not.
struct SideFile {
  int fd = -1;
  SideFileFault fault = SideFileFault::None;
};

// Opens `path` (a system path) when it is a regular file, after following
// symbolic links. Anything else is refused before it is opened, so a FIFO's
// writer or a device never notices; the open itself does not wait either.
SideFile openSideFile(const std::string& path);

// Reads the opened file into `text` up to `limit` bytes and closes it:
// TooLarge when it holds more, Unreadable when a read fails (`text` is then
// empty), else None.
SideFileFault readSideFile(int fd, std::string& text, std::uint64_t limit = kSideFileLimit);

// The fault as the message row says it in brackets, CP437: "ein Ordner".
std::string faultText(SideFileFault fault);

// The call file left out, "Rufzeichenliste ausgelassen (FAULT): PATH" in
// CP437 for a row of `width` columns; a long path loses its beginning, so
// that the file's name stays in view. `path` is a system path (UTF-8).
std::string sideFileNotice(SideFileFault fault, std::string_view path, std::size_t width);

// `work` run on a thread of its own, its result (or its exception) in the
// future. Unlike std::async's, this future does not wait for the work when it
// goes: the program ends while a slow file is still being read.
template <class Work>
std::future<std::invoke_result_t<Work&>> inBackground(Work work) {
  std::packaged_task<std::invoke_result_t<Work&>()> task(std::move(work));
  std::future<std::invoke_result_t<Work&>> result = task.get_future();
  std::thread(std::move(task)).detach();
  return result;
}

}  // namespace logger
