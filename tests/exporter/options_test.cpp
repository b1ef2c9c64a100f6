// The exporter's command line: long and short forms, and --help from the option table.
#include "exporter/options.h"

#include <gtest/gtest.h>

namespace exporter {
namespace {

TEST(OptionsTest, LongAndShortForms) {
  // A value may follow as its own word, after an equals sign, or directly behind the letter as in
  // -b2m below. The contest name option fills tName, whereas the free argument becomes
  // contestName.
  ExportOptions o = parseOptions({"exporter", "--band", "432", "-c", "Juni-Contest", "--mode=fm", "-u", "2",
                                  "--strict", "--header", "/tmp/h", "-i", "DARC-UKW", "contests/juni"});
  EXPECT_EQ(o.contestName, "contests/juni");
  ASSERT_TRUE(o.band.has_value());
  EXPECT_EQ(o.band->edi, "432 MHz");
  EXPECT_EQ(o.tName, "Juni-Contest");
  EXPECT_EQ(o.mode, ModeCode::Fm);
  EXPECT_EQ(o.utcOffsetHours, 2);
  EXPECT_TRUE(o.strict);
  EXPECT_EQ(o.headerPath, "/tmp/h");
  EXPECT_EQ(o.contestId, "DARC-UKW");
  // Help and version parse without a contest name.
  EXPECT_TRUE(parseOptions({"exporter", "--help"}).help);
  EXPECT_TRUE(parseOptions({"exporter", "-V"}).version);
  EXPECT_EQ(parseOptions({"exporter", "-b2m", "--mode", "CW/SSB", "x"}).mode, ModeCode::CwSsb);
  // Options are still recognised after the free argument.
  ExportOptions late = parseOptions({"exporter", "juni", "--band", "1296"});
  EXPECT_EQ(late.contestName, "juni");
  EXPECT_EQ(late.band->adif, "23cm");
}

TEST(OptionsTest, HelpLinesComeFromTheOptionTable) {
  std::string help = helpText("tarvik-exporter");
  EXPECT_EQ(help.rfind("Aufruf: tarvik-exporter [OPTION]... NAME...\n", 0), 0u) << help;
  for (const OptionSpec& spec : kOptions) {
    std::string start = "\n  --" + std::string(spec.name);
    if (!spec.value.empty()) start += "=" + std::string(spec.value);
    std::size_t at = help.find(start);
    ASSERT_NE(at, std::string::npos) << spec.name;
    std::string line = help.substr(at + 1, help.find('\n', at + 1) - at - 1);
    if (spec.letter != 0 && !spec.help.empty()) {
      EXPECT_NE(line.find(std::string("(-") + spec.letter + ") "), std::string::npos) << line;
    }
    // Every option's text begins in one column, after its letter or without one.
    if (!spec.help.empty()) {
      std::size_t text = line.find_first_not_of(' ', line.find(' ', 2));
      if (line.compare(text, 2, "(-") == 0) text += 5;
      EXPECT_EQ(text, 28u) << line;
    }
  }
  EXPECT_NE(help.find("  --strict             (-s) Befunde der Prüfung ergeben Status 3\n"),
            std::string::npos);
  EXPECT_NE(help.find("  --no-map                  keine Karte NAME.svg schreiben\n"), std::string::npos);
  EXPECT_NE(help.find("\n                       5760, 10368 und höher)"), std::string::npos) << help;
}

}  // namespace
}  // namespace exporter
