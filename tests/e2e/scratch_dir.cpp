// Scratch folders under the system's temporary folder, one per test.
#include "tests/e2e/scratch_dir.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {

// Makes a uniquely named folder with mkdtemp, which fills in the X's of the pattern in place, and
// removes it with its contents when the object goes. readFile and writeFile move bytes without
// newline translation, and loggerOptions ties a logger run to such a folder.
ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarvik-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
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
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

SpawnOptions loggerOptions(const ScratchDir& dir, std::vector<std::string> args, const Env& env) {
  SpawnOptions options;
  options.argv = {TARVIK_LOGGER};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.workDir = dir.path().string();
  options.env = {{"TARVIK_PRINTER", "file:" + (dir / "printer.out").string()}, {"TARVIK_SOUND", "off"}};
  // Appended last because childEnvironment applies the pairs in order and a later one replaces an
  // earlier one of the same name, so a test's own TARVIK_SOUND wins over "off".
  options.env.insert(options.env.end(), env.begin(), env.end());
  return options;
}

}  // namespace e2e
