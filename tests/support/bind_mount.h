// A folder bind-mounted at another place, standing in for a share that
// several computers mount: the same files under two paths. Only root may
// mount; elsewhere the mount is not made and `reason` says why, for a test
// to skip with. Unmounted when it goes.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace test_support {

class BindMount {
 public:
  BindMount(const std::filesystem::path& folder, const std::filesystem::path& at) : at_(at) {
    if (::geteuid() != 0) {
      reason_ = "mount --bind needs root";
      return;
    }
    std::filesystem::create_directories(at);
    if (::mount(folder.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      reason_ = std::string("mount --bind failed: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~BindMount() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  BindMount(const BindMount&) = delete;
  BindMount& operator=(const BindMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
  std::string reason_;
};

}  // namespace test_support
