// What every end-to-end test of the real logger needs around the harness: a
// fresh folder of its own, removed afterwards, files read and written byte for
// byte, and the logger's start options with the printer in a file and no sound.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/e2e/vterm_pty.h"

namespace e2e {

using Env = std::vector<std::pair<std::string, std::string>>;

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The whole file; empty when it does not exist.
std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, std::string_view bytes);

// The built logger with `args`, run in `dir`, with TARVIK_PRINTER=file:<dir>/printer.out
// and TARVIK_SOUND=off unless `env` says otherwise.
SpawnOptions loggerOptions(const ScratchDir& dir, std::vector<std::string> args, const Env& env = {});

}  // namespace e2e
