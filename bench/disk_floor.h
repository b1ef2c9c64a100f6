// The disk's floor for one commit, in plain system calls: one durable append
// of a record (open, write, fsync, close) and one atomic replace of a station
// file of the same size (open, write, fsync, close, rename, fsync of the
// folder), in a scratch folder of its own under /tmp.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "bench/generated_contest.h"
#include "tests/support/contest_writer.h"
#include "tests/support/scratch_dir.h"

namespace bench {

class DiskFloor {
 public:
  DiskFloor() {
    writeSynced(::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), "Tarvik\r\n");
  }

  void commitOnce() {
    writeSynced(::open(log_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC), record_);
    writeSynced(::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), stationBytes_);
    check(::rename(temp_.c_str(), station_.c_str()) == 0, "rename");
    const int folderFd = ::open(folder_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check(folderFd >= 0 && ::fsync(folderFd) == 0 && ::close(folderFd) == 0, "fsync of the folder");
  }

 private:
  static void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("floor: ") + what + " failed");
  }

  static void writeSynced(int fd, const std::string& bytes) {
    check(fd >= 0, "open");
    check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "write");
    check(::fsync(fd) == 0, "fsync");
    check(::close(fd) == 0, "close");
  }

  test_support::ScratchDir folder_{"bench"};
  const std::string log_ = folder_.file("floor.log"), station_ = folder_.file("floor.dat");
  const std::string temp_ = station_ + ".tmp";
  const std::string record_ = generatedRecord(1) + "\r\n";
  const std::string stationBytes_ =
      test_support::stationFile({.ownLocator = "JO62QM", .ownCall = "DL1XYZ", .group = "A"}, 1, 502);
};

}  // namespace bench
