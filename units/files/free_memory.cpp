#include "units/files/free_memory.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace units {
namespace {

// MemAvailable counts reclaimable caches too, which MemFree leaves out; it is
// the kernel's own estimate of what a new program can get.
std::uint64_t memAvailableBytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    std::istringstream fields(line);
    std::string key;
    std::uint64_t kib = 0;
    std::string unit;
    if (fields >> key >> kib >> unit && key == "MemAvailable:" && unit == "kB") return kib * 1024;
  }
  return 0;
}

}  // namespace

std::uint64_t freeMemoryBytes() {
  if (std::uint64_t bytes = memAvailableBytes()) return bytes;
  long pages = ::sysconf(_SC_AVPHYS_PAGES);
  long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

}  // namespace units
