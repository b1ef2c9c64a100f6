// Helpers of the fuzz targets: a scratch folder (tests/support) that lives as
// long as the process, files written into it, and the check that turns a
// broken property into a crash libFuzzer reports. Each target runs one input
// at a time.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/scratch_dir.h"

namespace fuzz {

// A property every input must keep; a broken one aborts with its text.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

// A failed write throws, which ends the run as a crash.
using test_support::writeFile;

// The folder for the target's files, made once, in /dev/shm where this user
// may write there: the contest files are synced to disk on every write. It
// goes at a normal end; after a crash it stays for a look.
inline const test_support::ScratchDir& scratchDir() {
  static const test_support::ScratchDir dir(
      "fuzz", ::access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : std::filesystem::temp_directory_path());
  return dir;
}

inline std::string scratchPath(const std::string& name) { return scratchDir().file(name); }

inline void removeFile(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
