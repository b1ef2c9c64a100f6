// The README's sample run of the evaluator is what the program prints: the
// evaluator on a terminal in data/, answered as the sample shows, its output
// without the clearing and colour sequences and the character-set probe that
// the clearing wipes, against the README's block.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/support/logger_pty.h"

namespace e2e {

using namespace test_support;  // the shared test support as this folder's own
namespace {

const std::string kCommand = "$ cd data && ../build/evaluator\n";

// The code block that begins with the command, without the command.
std::string readmeSample() {
  const std::string readme = readFile(std::string(TARVIK_SOURCE_DIR) + "/README.md");
  std::size_t start = readme.find("```\n" + kCommand);
  if (start == std::string::npos) return "(no sample in the README)";
  start += 4 + kCommand.size();
  return readme.substr(start, readme.find("```\n", start) - start);
}

TEST(ReadmeSample, TheEvaluatorsSampleRunIsWhatItPrints) {
  SpawnOptions options;
  options.argv = {TARVIK_EVALUATOR};
  options.workDir = std::string(TARVIK_SOURCE_DIR) + "/data";
  options.term = "xterm";
  VtermPty pty(options);
  ASSERT_TRUE(pty.waitForText("Name der Datei (ohne .EXT) : "));
  pty.write("beispiel\r");  // the terminal echoes it
  ASSERT_TRUE(pty.waitForText("Ausgabe auf Drucker? (j/N) "));
  pty.write("n");  // taken without Enter, not echoed
  ASSERT_EQ(pty.waitExit(), 0) << pty.dump();
  std::string printed = pty.output();
  const std::string probe = "\x1b[H\xc3\xa9\x1b[6n";
  if (std::size_t at = printed.find(probe); at != std::string::npos) printed.erase(at, probe.size());
  printed = std::regex_replace(printed, std::regex("\x1b\\[[0-9;?]*[A-Za-z]"), "");
  printed = std::regex_replace(printed, std::regex("\r\n"), "\n");
  EXPECT_EQ(printed, readmeSample());
}

}  // namespace
}  // namespace e2e
