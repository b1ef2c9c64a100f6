// The real evaluator on a terminal: the bytes it sends are its own clearing,
// its character-set probe and the colours the environment allows (none where
// the terminal cannot place its cursor), and nothing of the files it reads
// acts on the terminal (escape sequences, BEL in a country name or in the
// station file show as their glyphs). An 8-bit terminal gets Latin-1. In
// English, "y" answers the printer question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contest/contest_files.h"
#include "tests/support/english_messages.h"
#include "tests/support/logger_pty.h"

namespace e2e {

using namespace test_support;  // the shared test support as this folder's own
namespace {

// A country name that would retitle the window (OSC), ring (BEL) and paint
// red (CSI), and a station file whose locator, call and group try the same.
const std::string kLaender =
    "\x1b]2;PWNED\a\x1b[41mDeutschland\r\n2\r\nDK DL \r\n"
    "Polen\r\n2\r\nSP \r\n";
const std::string kEscapeStation = "\x1b]0;T\aJO\r\n2\r\n9\r\n\r\n\r\n\x1b[41mDK0\r\n\x1b[2J\r\n";
const std::string kEscapeLog = contest::kTitleLine + "\r\n" +
                               "15.06.2024  14:05   DK2XY            59001   59011   JO62RN       7\r\n"
                               "15.06.2024  14:15   SP3XYZ           59002   59044   JO82KJ     237\r\n";

// The evaluator's own sequences: clearing the screen, the probe whether the
// terminal takes UTF-8, and its colour.
const std::string kClear = "\x1b[H\x1b[2J";
const std::string kProbe = "\x1b[H\xc3\xa9\x1b[6n\x1b[H\x1b[K";

struct TerminalCase {
  const char* name;
  Env env;
  std::string term;                  // empty: no TERM
  std::vector<std::string> colours;  // the SGR sequences it may send; none with NO_COLOR
  int clears = 2;                    // and one probe where it clears
};

void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

const TerminalCase kCases[] = {
    {"NoColor", {{"NO_COLOR", "1"}}, "xterm", {}},
    {"NoColorOnTheLinuxConsole", {{"NO_COLOR", "1"}}, "linux", {}},
    // Bright yellow on black: on a white terminal yellow alone would not read.
    {"Xterm", {}, "xterm", {"\x1b[0;93;40m", "\x1b[0m"}},
    {"LinuxConsole", {}, "linux", {"\x1b[0;1;33;40m", "\x1b[0m"}},
    // An editor's shell buffer: no colour, no clearing, no probe.
    {"DumbTerminal", {}, "dumb", {}, 0},
    {"NoTerm", {}, "", {}, 0},
};

class EvaluatorTerminalTest : public testing::TestWithParam<TerminalCase> {
 protected:
  ScratchDir dir;
};

// Removes every occurrence of `sequence` from `bytes`; how many there were.
int strip(std::string& bytes, const std::string& sequence) {
  int count = 0;
  for (std::size_t at; (at = bytes.find(sequence)) != std::string::npos; ++count)
    bytes.erase(at, sequence.size());
  return count;
}

TEST_P(EvaluatorTerminalTest, SendsOnlyItsOwnSequencesAndFileBytesAsGlyphs) {
  const TerminalCase& c = GetParam();
  writeFile(dir / "laender.dat", kLaender);
  writeFile(dir / "TEST.DAT", kEscapeStation);
  writeFile(dir / "TEST.LOG", kEscapeLog);
  SpawnOptions options;
  options.argv = {TARVIK_EVALUATOR};
  options.workDir = dir.path().string();
  options.term = c.term;
  options.env = c.env;
  options.env.emplace_back("TARVIK_PRINTER", "file:" + (dir / "printer.out").string());
  VtermPty pty(options);
  ASSERT_TRUE(pty.waitForText("Name der Datei (ohne .EXT) : "));
  pty.write("test\r");
  ASSERT_TRUE(pty.waitForText("Ausgabe auf Drucker? (j/N) "));
  pty.write("n");
  ASSERT_EQ(pty.waitExit(), 0) << pty.dump();

  EXPECT_TRUE(pty.screenContains("    ←]2;PWNED•←[41mDeutschland, Polen ")) << pty.dump();
  EXPECT_TRUE(pty.screenContains("   Rufzeichen           : ←[41mDK0")) << pty.dump();
  EXPECT_TRUE(pty.screenContains("   Locator              : ←]0;T•JO")) << pty.dump();
  EXPECT_TRUE(pty.screenContains("   Wertungsgruppe       : ←[2J")) << pty.dump();

  std::string rest = pty.output();
  EXPECT_EQ(strip(rest, kProbe), c.clears > 0 ? 1 : 0);
  EXPECT_EQ(strip(rest, kClear), c.clears);
  for (const std::string& sgr : c.colours) EXPECT_GE(strip(rest, sgr), 1) << testing::PrintToString(sgr);
  // What is left is text and line ends: the typed name's echo and the report.
  for (unsigned char b : rest) {
    ASSERT_TRUE(b >= 0x20 || b == '\r' || b == '\n') << "control byte " << int(b) << " in\n"
                                                     << testing::PrintToString(rest);
    ASSERT_NE(b, 0x7f);
  }
}

// An xterm started under LANG=C takes 0x80-0x9F as C1 controls: the ß of
// "Großfelder" in UTF-8 would swallow text. The evaluator finds it out and
// writes Latin-1, whatever the locale says, and reads the typed name as Latin-1.
TEST(EvaluatorEightBitTest, AnEightBitTerminalGetsLatin1AndTypesLatin1) {
  ScratchDir dir;
  writeFile(dir / "laender.dat", "D\x84nemark\r\n2\r\nOZ \r\nDeutschland\r\n2\r\nDL \r\n");
  writeFile(dir / "m\xc3\xa4rz.dat", "JO62QM\r\n2\r\n9\r\n\r\n\r\nDK0TV\r\nB\r\n");
  writeFile(dir / "m\xc3\xa4rz.log",
            "Tarvik V3.2 - Contest-Logger\r\n"
            "15.06.2024  14:05   OZ1FDH           59001   59011   JO55US     377\r\n"
            "15.06.2024  14:15   DL7ACG           59002   59044   JO62PL       8\r\n");
  SpawnOptions options;
  options.argv = {TARVIK_EVALUATOR};
  options.workDir = dir.path().string();
  options.term = "xterm";
  options.utf8 = false;
  options.env = {{"LANG", "de_DE.UTF-8"}, {"TARVIK_PRINTER", "file:" + (dir / "printer.out").string()}};
  VtermPty pty(options);
  ASSERT_TRUE(pty.waitForText("Name der Datei (ohne .EXT) : "));
  pty.write("m\xe4rz\r");
  ASSERT_TRUE(pty.waitForText("Ausgabe auf Drucker? (j/N) "));
  pty.write("n");
  ASSERT_EQ(pty.waitExit(), 0) << pty.dump();
  // libvterm shows the right half of Latin-1 folded into ASCII: the bytes tell.
  const std::string& out = pty.output();
  for (const char* text :
       {"   ZELV VHF-UHF-Kontest, Datei: M\xc4RZ\r\n",
        "   Anzahl der Gro\xdf"
        "felder: 2\r\n",
        "  Erreichte L\xe4nder: \r\n    D\xe4nemark, Deutschland \r\n   Anzahl der L\xe4nder: 2\r\n"})
    EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << testing::PrintToString(out);
  for (unsigned char b : pty.output())  // the probe's two bytes are no C1 control either
    ASSERT_FALSE(b >= 0x80 && b <= 0x9f) << "C1 control " << int(b);
}

// The failure it reports there (no country file) is Latin-1 as well.
TEST(EvaluatorEightBitTest, ItsFailureIsLatin1OnAnEightBitTerminal) {
  ScratchDir dir;
  SpawnOptions options;
  options.argv = {TARVIK_EVALUATOR};
  options.workDir = dir.path().string();
  options.term = "xterm";
  options.utf8 = false;
  VtermPty pty(options);
  ASSERT_TRUE(pty.waitForText("Name der Datei (ohne .EXT) : "));
  pty.write("nixda\r");
  ASSERT_EQ(pty.waitExit(), 1) << pty.dump();
  EXPECT_NE(pty.output().find("Die Datei \xbblaender.dat\xab konnte nicht ge\xf6"
                              "ffnet werden"),
            std::string::npos)
      << testing::PrintToString(pty.output());
}

// In an English locale on a terminal: the English questions, and the one key
// "y" (no Enter) sends the listing and the report to the printer in English.
TEST(EvaluatorEnglishTerminalTest, TheKeyYPrintsInEnglish) {
  ScratchDir dir;
  writeFile(dir / "laender.dat", kLaender);
  writeFile(dir / "TEST.DAT", "JO62QM\r\n2\r\n9\r\n\r\n\r\nDK0TV\r\nB\r\n");
  writeFile(dir / "TEST.LOG", kEscapeLog);
  SpawnOptions options;
  options.argv = {TARVIK_EVALUATOR};
  options.workDir = dir.path().string();
  options.term = "xterm";
  options.env = kEnglishEnv;
  options.env.emplace_back("TARVIK_PRINTER", "file:" + (dir / "printer.out").string());
  VtermPty pty(options);
  ASSERT_TRUE(pty.waitForText("File name (without .EXT) : "));
  pty.write("test\r");
  ASSERT_TRUE(pty.waitForText("Output to the printer? (y/N) "));
  pty.write("y");
  ASSERT_EQ(pty.waitExit(), 0) << pty.dump();
  const std::string printed = readFile(dir / "printer.out");
  for (const char* text : {"   Call: DK0TV     Loc.: JO62QM     Scoring group: B     Page: 1\r\n",
                           "   Total points         : 244 in 2 scored QSOs\r\n"})
    EXPECT_NE(printed.find(text), std::string::npos) << text << "\n" << printed;
  EXPECT_FALSE(pty.screenContains("Total points")) << pty.dump();
}

INSTANTIATE_TEST_SUITE_P(Environments, EvaluatorTerminalTest, testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace e2e
