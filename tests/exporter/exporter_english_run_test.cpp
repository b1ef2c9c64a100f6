// The built exporter in an English locale: the check, the summary, the
// station, the header template, --help and a wrong command line in English,
// the same lines in the same places as in German, and the files it writes
// for the contest manager and the logbook byte for byte the German run's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/options.h"
#include "exporter_fixture.h"

namespace exporter {
namespace {

using testing::qso;
using testing::readFile;

using testing::kEnglish;
using testing::kGerman;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The columns a line of UTF-8 takes on a terminal.
std::size_t columnsOf(std::string_view line) {
  return static_cast<std::size_t>(std::count_if(
      line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A German word or character the English texts never have; names from the
// files aside, which these contests keep to ASCII.
std::string germanIn(std::string_view text) {
  for (std::string_view mark : {"ä", "ö", "ü", "ß", "»", "«", "Ä", "Ö", "Ü"}) {
    if (text.find(mark) != std::string_view::npos) return std::string(mark);
  }
  std::istringstream words{std::string(text)};
  for (std::string word; words >> word;) {
    for (std::string_view german : {"der", "die", "das", "und", "oder", "nicht", "ist", "mit", "ohne", "kein",
                                    "keine", "Zeile", "Datei", "Punkte", "Befund", "Befunde", "Kontest"}) {
      if (word == german) return word;
    }
  }
  return {};
}

class ExporterEnglishRunTest : public testing::ExporterFolder {
 protected:
  void SetUp() override {
    ExporterFolder::SetUp();
    writeHeader("RName=Erika Mueller\n");
  }
  testing::Outcome inGerman(const std::string& args) { return run(args, kGerman); }
  testing::Outcome inEnglish(const std::string& args) { return run(args, kEnglish); }
};

// A contest with findings of several kinds: the check in English, line for
// line where the German one has its lines, and the same files.
TEST_F(ExporterEnglishRunTest, TheCheckInEnglishLineForLineAndTheSameFiles) {
  writeContest(
      "juni",
      {qso("14:05", "DK2XY", "59011", "JO62RN", "7", 1), qso("14:09", "OK1KPA", "57020", "", "274", 2),
       qso("14:03", "OK1DIX", "59002", "JO70", "0", 3), qso("14:20", "DK2XY", "59011", "JO62RN", "7", 4),
       qso("14:30", "SP6ABC", "59012", "JO80AA", "300", 5, false, "16.06.2024")});
  const std::string args = "-b 144 -c Juni --period=2024-06-15T14:00/2024-06-15T18:00 juni";
  const testing::Outcome german = inGerman(args);
  const std::string edi = readFile(dir / "juni.edi"), adif = readFile(dir / "juni.adi");
  const testing::Outcome english = inEnglish(args);
  EXPECT_EQ(english.status, german.status);
  EXPECT_EQ(english.err, "");
  EXPECT_EQ(readFile(dir / "juni.edi"), edi) << "the EDI file never changes with the language";
  EXPECT_EQ(readFile(dir / "juni.adi"), adif) << "nor does the ADIF file";
  EXPECT_EQ(germanIn(english.out), "") << english.out;

  const std::vector<std::string> de = linesOf(german.out), en = linesOf(english.out);
  ASSERT_EQ(en.size(), de.size()) << english.out;
  // A finding names its contact as in German, only the reason is English.
  for (std::size_t i = 0; i < en.size(); ++i) {
    if (de[i].starts_with("QSO ")) {
      EXPECT_EQ(en[i].substr(0, en[i].find(':')), de[i].substr(0, de[i].find(':')));
    }
  }
  const char* expected[] = {
      "Check before submission: juni",
      "QSO 002 OK1KPA: no locator, incomplete: 0 points instead of 274",
      "QSO 003 OK1DIX: locator \"JO70\" is no locator, incomplete",
      "QSO 003 OK1DIX: time runs backwards",
      "QSO 004 DK2XY: duplicate of QSO 001 DK2XY, not marked in the log: written as a duplicate with 0 "
      "points",
      "QSO 005 SP6ABC: outside the contest period 2024-06-15 14:00 to 2024-06-15 18:00 UT: not scored, not "
      "in "
      "the EDI file",
      "Written: juni.edi, juni.adi, juni.svg",
  };
  for (const char* line : expected) {
    EXPECT_NE(std::find(en.begin(), en.end(), line), en.end()) << line << "\nin:\n" << english.out;
  }
  // The count by its number, the claim by the rules and the figures.
  const std::size_t count =
      static_cast<std::size_t>(std::count_if(en.begin(), en.end(), [](const std::string& l) {
        return l.starts_with("QSO ") || l.starts_with("Header: ");
      }));
  EXPECT_NE(std::find(en.begin(), en.end(), std::to_string(count) + " findings."), en.end()) << english.out;
  EXPECT_NE(english.out.find("\nScored by \"r1\": 1 QSO with "), std::string::npos) << english.out;
  EXPECT_NE(english.out.find("\nBig squares: "), std::string::npos) << english.out;
}

// A clean contest: no findings said so, its contacts counted in the plural.
TEST_F(ExporterEnglishRunTest, ACleanContest) {
  writeContest(
      "mai",
      {qso("14:05", "DK2XY", "59011", "JO62RN", "7", 1), qso("14:09", "OK1KPA", "57020", "JO70FD", "274", 2)},
      281);
  const testing::Outcome o = inEnglish("-b 144 -c Mai --period=2024-06-15T14:00/2024-06-16T14:00 mai");
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find("\nNo findings.\nScored by \"r1\": 2 QSOs with "), std::string::npos) << o.out;
  EXPECT_EQ(germanIn(o.out), "") << o.out;
}

// The station as a whole: the rows in the German columns, English words, and
// two contests on one band said.
TEST_F(ExporterEnglishRunTest, TheStationInTheSameColumns) {
  writeContest("juni2m", {qso("14:05", "DK2XY", "59011", "JO62RN", "7", 1)});
  writeContest("juni70", {qso("14:10", "OK1KPA", "57020", "JO70FD", "274", 1)});
  for (const char* name : {"juni2m", "juni70"})
    testing::writeFile(dir / (std::string(name) + ".ini"), "band = 144\n");
  const std::string args = "-c Juni juni2m juni70";
  const std::vector<std::string> de = linesOf(inGerman(args).out);
  const testing::Outcome english = inEnglish(args);
  const std::vector<std::string> en = linesOf(english.out);
  EXPECT_EQ(germanIn(english.out), "") << english.out;
  // The station's lines: the last ones, as many in either language.
  const std::size_t rows = static_cast<std::size_t>(
      de.end() - std::find(de.begin(), de.end(), std::string("Station: 2 Kontests")));
  ASSERT_GT(rows, 1u);
  ASSERT_GE(en.size(), rows);
  const std::size_t first = en.size() - rows, germanFirst = de.size() - rows;
  EXPECT_EQ(en[first], "Station: 2 contests") << english.out;
  for (std::size_t i = 1; i < rows; ++i) {
    const std::string& german = de[germanFirst + i];
    // Each row: the same columns, "points" for "Punkte", the whole's name
    // in the column of the band's and the contest's.
    if (german.ends_with(" Punkte")) {
      std::string row = german.substr(0, german.size() - 6) + "points";
      if (row.starts_with("  zusammen")) row.replace(2, 8, "total   ");
      EXPECT_EQ(en[first + i], row) << german;
    } else {
      EXPECT_EQ(en[first + i], "  Two contests of the station on 144 MHz: juni70 and an earlier one")
          << german;
    }
  }
}

// Without a header file: the template in English, said in English; it reads
// back without a note in either language.
TEST_F(ExporterEnglishRunTest, TheHeaderTemplateInEnglish) {
  std::filesystem::remove(headerPath());
  writeContest("juni", {qso("14:05", "DK2XY", "59011", "JO62RN", "7", 1)});
  const testing::Outcome o = inEnglish("-b 144 -c Juni juni");
  EXPECT_EQ(o.status, 0);
  const std::string first = linesOf(o.out).front();
  EXPECT_TRUE(
      first.starts_with("No header file: template " + headerPath().string() + " written, please fill in "))
      << first;
  const std::string text = readFile(headerPath());
  EXPECT_EQ(germanIn(text), "") << text;
  for (const std::string& line : linesOf(text)) EXPECT_LE(columnsOf(line), 80u) << line;
  writeHeader(text + "RName=Erika Mueller\n");
  for (const testing::Outcome& again : {inEnglish("-b 144 -c Juni juni"), inGerman("-b 144 -c Juni juni")}) {
    EXPECT_EQ(again.out.find("Header file, line"), std::string::npos) << again.out;
    EXPECT_EQ(again.out.find("Kopfdatei, Zeile"), std::string::npos) << again.out;
  }
}

// --help in English: every line within the 80 columns of the terminal, every
// option in the table on a line of its own, no German left.
TEST_F(ExporterEnglishRunTest, HelpInEnglishWithinEightyColumns) {
  std::filesystem::create_symlink(TARVIK_EXPORTER, dir / "tarvik-exporter");
  const testing::Outcome o = run("--help", kEnglish, "./tarvik-exporter");
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(o.out.starts_with("Usage: tarvik-exporter [OPTION]... NAME...\n")) << o.out;
  EXPECT_NE(o.out.find("\nOptions:\n"), std::string::npos) << o.out;
  EXPECT_EQ(germanIn(o.out), "") << o.out;
  std::size_t lines = 0;
  for (const std::string& line : linesOf(o.out)) {
    ++lines;
    EXPECT_LE(columnsOf(line), 80u) << line;
  }
  EXPECT_GT(lines, kOptions.size());
  for (const OptionSpec& spec : kOptions) {
    EXPECT_NE(o.out.find("\n  --" + std::string(spec.name)), std::string::npos) << spec.name;
  }
}

// A wrong command line: the message and how to call the program, in English.
TEST_F(ExporterEnglishRunTest, AWrongCommandLineInEnglish) {
  std::filesystem::create_symlink(TARVIK_EXPORTER, dir / "tarvik-exporter");
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"", "The name of the contest files is missing (NAME for NAME.dat and NAME.log)"},
      {"-x juni", "Unknown option \"-x\""},
      {"juni --band", "The option \"--band\" needs a value"},
      {"-m PSK juni", "Unknown mode \"PSK\": SSB, CW, SSB/CW, CW/SSB, AM, FM, RTTY, SSTV or ATV"},
  };
  for (const auto& c : cases) {
    const testing::Outcome o = run(c.args, kEnglish, "./tarvik-exporter");
    EXPECT_EQ(o.status, kStatusUsage) << c.args;
    EXPECT_EQ(
        o.err,
        std::string("tarvik-exporter: ") + c.message +
            "\nUsage: tarvik-exporter [OPTION]... NAME...\n\"tarvik-exporter --help\" shows the help.\n")
        << c.args;
  }
}

}  // namespace
}  // namespace exporter
