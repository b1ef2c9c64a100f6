// A printer that takes nothing: a FIFO whose reader has it open and never
// reads, with its pipe already full, so that the next write blocks; or, with
// no reader at all, one whose opening for writing blocks.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_support {

class StalledFifo {
 public:
  enum class Reader { stalls, none };

  StalledFifo(std::filesystem::path path, Reader reader) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path_.string());
    if (reader == Reader::none) return;
    reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    filler_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader_ < 0 || filler_ < 0) throw std::runtime_error("open " + path_.string());
    ::fcntl(filler_, F_SETPIPE_SZ, 4096);
    const std::vector<char> block(4096, 'x');
    while (::write(filler_, block.data(), block.size()) > 0) {
    }
    if (errno != EAGAIN) throw std::runtime_error("filling " + path_.string());
  }
  ~StalledFifo() {
    if (filler_ >= 0) ::close(filler_);
    if (reader_ >= 0) ::close(reader_);
  }
  StalledFifo(const StalledFifo&) = delete;
  StalledFifo& operator=(const StalledFifo&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  int reader_ = -1;
  int filler_ = -1;
};

}  // namespace test_support
