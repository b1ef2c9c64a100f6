// The built programs' command lines, run as a script runs them: --help and
// --version answer on standard output with status 0 before any terminal or
// file is touched, an unknown option ends with status 2 and a German line.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/support/english_messages.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vterm_pty.h"

namespace e2e {
namespace {

using test_support::ScratchDir;

using Outcome = test_support::PipedResult;

// `program` with the one argument `arg` in `dir`, standard input empty.
Outcome runProgram(const ScratchDir& dir, const std::string& program, const std::string& arg,
                   const test_support::Env& env = {}) {
  test_support::SpawnOptions options;
  options.argv = {program, arg};
  options.workDir = dir.path().string();
  options.env = env;
  options.term = "";
  return test_support::runPiped(options);
}

struct ProgramCase {
  const char* name;
  const char* path;
};

const ProgramCase kPrograms[] = {{"logger", TARVIK_LOGGER}, {"evaluator", TARVIK_EVALUATOR}};

TEST(CommandLineTest, VersionAndHelpAnswerWithStatusZero) {
  for (const ProgramCase& p : kPrograms) {
    ScratchDir dir("command-line");
    Outcome version = runProgram(dir, p.path, "--version");
    EXPECT_EQ(version.status, 0) << p.name;
    EXPECT_TRUE(std::regex_match(version.out, std::regex(std::string("tarvik-") + p.name +
                                                         " \\(Tarvik\\) [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
    Outcome help = runProgram(dir, p.path, "--help");
    EXPECT_EQ(help.status, 0) << p.name;
    EXPECT_TRUE(help.out.starts_with(std::string("Aufruf: ") + p.name + " [OPTION]")) << help.out;
    EXPECT_NE(help.out.find("man tarvik-" + std::string(p.name) + "\n"), std::string::npos) << help.out;
    EXPECT_EQ(help.err + version.err, "") << p.name;
    // Nothing in the folder: no contest was begun.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0) << p.name;
  }
}

// The help is read in the 80x25 terminal the logger needs: no line of it
// wraps there, in either language.
TEST(CommandLineTest, EveryHelpLineFitsEightyColumns) {
  const ProgramCase programs[] = {
      {"logger", TARVIK_LOGGER}, {"evaluator", TARVIK_EVALUATOR}, {"exporter", TARVIK_EXPORTER}};
  const std::pair<const char*, test_support::Env> languages[] = {{"German", test_support::kGermanEnv},
                                                                 {"English", test_support::kEnglishEnv}};
  for (const auto& [language, env] : languages)
    for (const ProgramCase& p : programs) {
      SCOPED_TRACE(language);
      ScratchDir dir("command-line");
      const Outcome help = runProgram(dir, p.path, "--help", env);
      ASSERT_EQ(help.status, 0) << p.name;
      std::size_t lines = 0, columns = 0;
      for (unsigned char c : help.out) {
        if (c == '\n') {
          ++lines;
          columns = 0;
        } else if ((c & 0xC0) != 0x80 && ++columns > 80) {
          ADD_FAILURE() << p.name << ", line " << lines + 1 << " is wider than 80 columns:\n" << help.out;
          break;
        }
      }
      EXPECT_GT(lines, 5u) << p.name;
    }
}

TEST(CommandLineTest, UnknownOptionEndsWithStatusTwoAndAGermanLine) {
  for (const ProgramCase& p : kPrograms) {
    ScratchDir dir("command-line");
    Outcome r = runProgram(dir, p.path, "-juni");
    EXPECT_EQ(r.status, 2) << p.name;
    EXPECT_EQ(r.out, "") << p.name;
    EXPECT_TRUE(r.err.starts_with(std::string(p.name) + ": unbekannte Option »-juni«\nAufruf: ")) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "-juni.dat")) << p.name;
  }
}

}  // namespace
}  // namespace e2e
