// The command line as Linux programs read theirs: operands in order, "--"
// ending the options, --help and --version answering on standard output with
// status 0, an unknown option refused on standard error with status 2.
#include "units/text/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "units/text/fatal_error.h"

namespace units {
namespace {

// The expected strings in the tests below repeat these values literally, so a change here has to
// be made there too.
constexpr ProgramInfo kInfo = {"tarvik-probe", "9.8.7", "[--] [NAME]", "Probiert.\n",
                               "  --           das Ende der Optionen\n"};

struct Parse {
  std::vector<std::string> operands;
  int status = -1;  // -1: no ProgramExit
  std::string out, err;
};

// Puts a full path in front as argv[0], so callers pass only what follows the program name. The
// vector is taken by value, which leaves the tables of the tests untouched by the insertion.
Parse parse(std::vector<const char*> args) {
  args.insert(args.begin(), "/usr/bin/tarvik-probe");
  Parse r;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  try {
    r.operands = readCommandLine(static_cast<int>(args.size()), args.data(), kInfo);
  } catch (const ProgramExit& e) {
    // The throw skips the assignment to operands, so a refused or answered command line leaves
    // them empty.
    r.status = e.status;
  }
  // Fetching the text also ends the capture. It has to happen on both paths, because GoogleTest
  // allows only one capture of a stream at a time.
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

struct OperandCase {
  std::vector<const char*> args;
  std::vector<std::string> operands;
};

TEST(CommandLineTest, OperandsInOrderAndEverythingAfterTwoDashes) {
  // Only the first "--" is swallowed: {"--", "--"} yields one operand "--". A lone "-" is an
  // operand, and "--" still ends the options after an operand.
  const OperandCase cases[] = {
      {{}, {}},
      {{"juni"}, {"juni"}},
      {{"juni", "mehr"}, {"juni", "mehr"}},
      {{"--", "-juni"}, {"-juni"}},
      {{"--", "--help"}, {"--help"}},
      {{"--", "--"}, {"--"}},
      {{"-"}, {"-"}},
      {{"juni", "--", "-x"}, {"juni", "-x"}},
  };
  for (const OperandCase& c : cases) {
    Parse r = parse(c.args);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.operands, c.operands);
    EXPECT_EQ(r.out + r.err, "");
  }
}

TEST(CommandLineTest, VersionAndHelpAnswerOnStandardOutputWithStatusZero) {
  for (const char* option : {"--version", "-V"}) {
    Parse version = parse({option, "juni"});
    EXPECT_EQ(version.status, 0) << option;
    EXPECT_EQ(version.out, "tarvik-probe (Tarvik) 9.8.7\n") << option;
    EXPECT_EQ(version.err, "") << option;
  }
  for (const char* option : {"--help", "-h"}) {
    // Here the option follows an operand, so this also checks that an operand does not end the
    // options.
    Parse help = parse({"juni", option});
    EXPECT_EQ(help.status, 0) << option;
    EXPECT_TRUE(
        help.out.starts_with("Aufruf: tarvik-probe [--] [NAME]\nProbiert.\n\nOptionen:\n"
                             "  --           das Ende der Optionen\n  --help       (-h) "))
        << help.out;
    EXPECT_NE(help.out.find("  --version    (-V) "), std::string::npos) << help.out;
    EXPECT_TRUE(help.out.ends_with("man tarvik-probe\n")) << help.out;
    EXPECT_EQ(help.err, "") << option;
  }
}

TEST(CommandLineTest, UnknownOptionIsRefusedWithStatusTwoNamingIt) {
  // "--help=1" checks that a known name with a value attached is refused, and "-juni" that the
  // message names the whole argument, not its first letter.
  for (const char* option : {"-x", "--hilfe", "--help=1", "-juni"}) {
    Parse r = parse({option});
    EXPECT_EQ(r.status, 2) << option;
    EXPECT_EQ(r.out, "") << option;
    EXPECT_EQ(r.err, "tarvik-probe: unbekannte Option »" + std::string(option) +
                         "«\nAufruf: tarvik-probe [--] [NAME]\n»tarvik-probe --help« zeigt die Hilfe.\n");
  }
}

// The fallback is expected only where nothing follows the last slash: an empty name, a null
// pointer or a trailing slash. Elsewhere "x" would show up if it were used wrongly.
TEST(CommandLineTest, CalledNameIsTheLastPathComponent) {
  EXPECT_EQ(calledName("/usr/bin/tarvik-logger", "logger"), "tarvik-logger");
  EXPECT_EQ(calledName("build/logger", "x"), "logger");
  EXPECT_EQ(calledName("evaluator", "x"), "evaluator");
  EXPECT_EQ(calledName("", "logger"), "logger");
  EXPECT_EQ(calledName(nullptr, "logger"), "logger");
  EXPECT_EQ(calledName("weird/", "logger"), "logger");
}

}  // namespace
}  // namespace units
