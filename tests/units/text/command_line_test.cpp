// The command line as Linux programs read theirs: operands in order, "--"
// ending the options, --help and --version answering on standard output with
// status 0, an unknown option refused on standard error with status 2.
#include "units/text/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/english_messages.h"
#include "units/text/cp437.h"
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

// Under English the same lines in English, none wider than the 80 columns of
// the terminal the programs need.
TEST(CommandLineTest, HelpAndRefusalInEnglish) {
  const test_support::EnglishMessages english;
  Parse help = parse({"--help"});
  EXPECT_TRUE(help.out.starts_with("Usage: tarvik-probe [--] [NAME]\nProbiert.\n\nOptions:\n")) << help.out;
  EXPECT_NE(help.out.find("  --help       (-h) show this help and exit\n"
                          "  --version    (-V) show the version and exit\n\n"
                          "More in the manual page: man tarvik-probe\n"),
            std::string::npos)
      << help.out;
  for (std::size_t start = 0, end; start < help.out.size(); start = end + 1) {
    end = help.out.find('\n', start);
    EXPECT_LE(end - start, 80u) << help.out.substr(start, end - start);
  }
  Parse refused = parse({"--hilfe"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "tarvik-probe: unknown option \"--hilfe\"\nUsage: tarvik-probe [--] [NAME]\n"
            "\"tarvik-probe --help\" shows the help.\n");
  EXPECT_EQ(unreadableName("j\xFCni", NameBytes::Utf8).what(),
            std::string("The name \"j?ni\" is not UTF-8 as the terminal writes it, or has characters that "
                        "code page 437 lacks; it would be cut short."));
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

// A name given as bytes keeps every character or is refused, never
// shortened: read in the terminal's set, or, where nothing says which, as
// UTF-8 when it is UTF-8 and as Latin-1 when it is not.
TEST(NameFromBytesTest, EveryCharacterKeptOrNone) {
  const struct {
    const char* bytes;
    NameBytes set;
    std::optional<std::string> name;
  } cases[] = {
      {"juni", NameBytes::Utf8, "juni"},
      {"j\xC3\xBCni", NameBytes::Utf8, "j\x81ni"},
      {"j\xFCni", NameBytes::Utf8, std::nullopt},
      {"j\xFCni", NameBytes::Latin1, "j\x81ni"},
      {"j\xC4\xBCni", NameBytes::Latin1, "j\x8E\xACni"},  // "jÄ¼ni" from an 8-bit terminal, UTF-8 by chance
      {"ju\xC4\x99", NameBytes::Utf8, std::nullopt},      // a letter code page 437 lacks
      {"j\x85ni", NameBytes::Latin1, std::nullopt},       // a C1 control is no Latin-1 letter
      {"kontest/juni", NameBytes::Latin1, "kontest/juni"},
      {"m\xC3\xA4rz", NameBytes::AsGiven, "m\x84rz"},
      {"m\xE4rz", NameBytes::AsGiven, "m\x84rz"},         // a script in Latin-1
      {"j\xC4\xBCni", NameBytes::AsGiven, std::nullopt},  // UTF-8: a letter code page 437 lacks
      {"j\x85ni", NameBytes::AsGiven, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nameFromBytes(c.bytes, c.set), c.name) << c.bytes << " " << static_cast<int>(c.set);
  }
}

TEST(NameFromBytesTest, ARefusedNameIsShownWithoutItsForeignBytes) {
  const std::string message = unreadableName("j\xFCni", NameBytes::AsGiven).what();
  EXPECT_TRUE(message.starts_with(utf8ToCp437("Der Name »j?ni« hat Zeichen, die Codepage 437 nicht kennt")))
      << message;
}

}  // namespace
}  // namespace units
