// Scratch folders made by mkdtemp, so parallel runs never share one.
#include "tests/support/scratch_dir.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {

ScratchDir::ScratchDir(std::string_view label, const std::filesystem::path& under) {
  std::string pattern = (under / ("tarvik-" + std::string(label) + "-XXXXXX")).string();
  // mkdtemp replaces the six X in place, so the string must be writable and holds the real folder
  // name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  if (kept_) return;
  // With an error_code remove_all reports a failure instead of throwing, which a destructor must
  // not do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing brings a write error out here instead of losing it in the stream's destructor. A
  // failed open ends here too, since the stream is then already in a failed state.
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace test_support
