// A folder of its own for one test, bench or fuzz run, and the files in it
// read and written byte for byte. The folder is made fresh under the system's
// temporary folder (or another one) and removed with all it holds when it
// goes, unless keep() was called: a failed run may leave its files for a look.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

class ScratchDir {
 public:
  // "/tmp/tarvik-<label>-XXXXXX"; throws when it cannot be made.
  explicit ScratchDir(std::string_view label = "test",
                      const std::filesystem::path& under = std::filesystem::temp_directory_path());
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  // The path of `name` in the folder as a string, for the programs' file names.
  std::string file(std::string_view name) const { return (path_ / name).string(); }
  void keep() { kept_ = true; }

 private:
  std::filesystem::path path_;
  bool kept_ = false;
};

// The whole file; empty when it does not exist.
std::string readFile(const std::filesystem::path& file);
// Replaces the file with `bytes`; throws when that fails.
void writeFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace test_support
