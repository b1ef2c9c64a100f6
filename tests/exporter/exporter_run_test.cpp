// The built exporter run as a script runs it: what it prints, its status, the
// header file and its template, names found without regard to case, and a
// failure that leaves no half file under a name.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "exporter_fixture.h"

namespace exporter {
namespace {

using testing::qso;
using testing::readFile;
using testing::writeFile;

// Runs the exporter as a separate process in a scratch folder and judges it by exit status, the
// text on both streams and the files left behind. Setup puts down a country file and the contest
// juni, but no header file, so a test that wants one writes it before the first run. Files stay in
// the folder between the runs of one test, so a later run sees the template, header or outputs of
// an earlier one. The tests expect status 0 for a finished run, 1 for a failure, 2 for a wrong
// command line and 3 for findings under --strict.
class ExporterRunTest : public testing::ExporterFolder {
 protected:
  void SetUp() override {
    ExporterFolder::SetUp();
    // The third contact repeats DK2XY and is marked as a duplicate, so the score passed is 7 + 274
    // = 281 and leaves its 7 points out.
    writeContest("juni",
                 {qso("14:05", "DK2XY", "59011", "JO62RN", "7", 1),
                  qso("14:09", "OK1KPA", "57020", "JO70FD", "274", 2),
                  qso("14:15", "DK2XY", "59011", "JO62RN", "7", 3, true)},
                 281);
  }
  // RName alone is enough here: with band and contest name given as options, the check then has no
  // findings.
  static constexpr const char* kFullHeader = "RName=Erika Mueller\n";
};

TEST_F(ExporterRunTest, ThePrintedCheckOfACleanContest) {
  writeHeader(kFullHeader);
  testing::Outcome o = run("--band 144 --contest-name Juni juni");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  const long claimed =
      testing::region1Points("JO62QM", "JO62RN") + testing::region1Points("JO62QM", "JO70FD");
  EXPECT_EQ(o.out,
            "Prüfung vor dem Einsenden: juni\n"
            "Ohne Kontest-Zeitraum (--period): nicht geprüft, ob die QSOs in ihm liegen.\n"
            "Keine Befunde.\n"
            "Gewertet nach »r1«: 2 QSOs mit " +
                std::to_string(claimed) +
                " Punkten (nach der Regel des Loggers 2 QSOs mit 281 Punkten, ohne Doppelte; der "
                "Auswerter zählt 288)\n"
                "Großfelder: 2, Länder: 2, weitestes QSO: OK1KPA JO70FD " +
                std::to_string(testing::region1Km("JO62QM", "JO70FD")) +
                " km\n"
                "Geschrieben: juni.edi, juni.adi, juni.svg\n");
  EXPECT_EQ(run("--strict -b 144 -c Juni juni").status, 0);
}

// A duplicate logged before any locator was typed in the run ends early, its
// mark where the locator would stand; one with only its call, where the
// reports would: the mark is no field the check names.
TEST_F(ExporterRunTest, TheMarkOfADuplicateIsNoField) {
  writeHeader(kFullHeader);
  writeContest("mai",
               {qso("14:05", "DK2XY", "59011", "JO62RN", "7", 1),
                test_support::recordWithEmptyFields({.date = "15.06.2024",
                                                     .time = "14:15",
                                                     .call = "DK2XY",
                                                     .sent = "59002",
                                                     .received = "59011",
                                                     .locator = "",
                                                     .duplicate = true}),
                test_support::recordWithEmptyFields({.date = "15.06.2024",
                                                     .time = "14:16",
                                                     .call = "DK2XY",
                                                     .sent = "",
                                                     .received = "",
                                                     .locator = "",
                                                     .duplicate = true})},
               7);
  testing::Outcome o = run("-b 144 -c Mai mai");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.find("*"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("QSO 002 DK2XY: kein Locator, unvollständig\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("Logzeile 3 DK2XY: gesendeter Rapport »« ist kein Rapport mit Nummer\n"),
            std::string::npos)
      << o.out;
  const test_support::EdiFile edi = test_support::readEdi(readFile(dir / "mai.edi"));
  ASSERT_EQ(edi.records.size(), 3u);
  for (const std::vector<std::string>& record : edi.records)
    EXPECT_EQ(record[9].find('*'), std::string::npos);
}

TEST_F(ExporterRunTest, FindingsAreWarningsUnlessStrict) {
  writeHeader(kFullHeader);
  testing::Outcome o = run("juni");  // no band, no contest name
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find("Kopf: TName ist leer"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("Kopf: PBand ist leer"), std::string::npos) << o.out;
  // The line ends on both sides pin the whole line; without the first, a count such as 12 would
  // match as well.
  EXPECT_NE(o.out.find("\n2 Befunde.\n"), std::string::npos) << o.out;
  EXPECT_TRUE(std::filesystem::exists(dir / "juni.edi"));
  // Status 3 keeps findings apart from a failure (1) and a wrong call (2), so a script can tell
  // them from each other.
  EXPECT_EQ(run("--strict juni").status, 3);
}

TEST_F(ExporterRunTest, AMissingHeaderFileGetsATemplateAndTheEdiIsStillWritten) {
  // No header was written before this run, so the exporter finds none in the configuration folder
  // and puts the template there.
  testing::Outcome o = run("-b 144 -c Juni juni");
  EXPECT_EQ(o.status, 0) << o.err;
  std::string firstLine = o.out.substr(0, o.out.find('\n'));
  EXPECT_EQ(firstLine,
            "Keine Kopfdatei: Vorlage " + headerPath().string() +
                " geschrieben, bitte darin PAdr1, PClub, RName, RCall, RAdr1, RPoCo, RCity, RCoun, "
                "RPhon, RHBBS, MOpe1, STXEq, SPowe, SRXEq, SAnte, SAntH ausfüllen.");
  EXPECT_NE(o.out.find("Kopf: RName ist leer"), std::string::npos);
  std::string edi = readFile(dir / "juni.edi");
  // An empty value still gets its line in the EDI file. Searching with the CR LF on both sides
  // proves that nothing follows the equals sign.
  EXPECT_NE(edi.find("\r\nRName=\r\nRCall=\r\n"), std::string::npos);
  ASSERT_TRUE(std::filesystem::exists(headerPath()));

  // Filled in, it is used from then on and never replaced; options win over it.
  std::string filled = readFile(headerPath());
  // The counts 8 and 9 are the lengths of the searched texts, line ends included. If the template
  // no longer has such a line, find returns npos and replace throws, which fails the test.
  filled.replace(filled.find("\nRName=\n"), 8, "\nRName=Erika Müller\n");
  filled.replace(filled.find("# TName=\n"), 9, "TName=Jahreswertung\n");
  writeFile(headerPath(), filled);
  // No contest name this time: the title can come only from the header file, and a missing one
  // would show as a Kopf line.
  o = run("-b 144 juni");
  EXPECT_EQ(o.out.find("Keine Kopfdatei"), std::string::npos);
  EXPECT_EQ(o.out.find("Kopf:"), std::string::npos) << o.out;
  // The file keeps its umlaut byte for byte; only the EDI file spells the name Mueller.
  EXPECT_EQ(readFile(headerPath()), filled);
  edi = readFile(dir / "juni.edi");
  EXPECT_NE(edi.find("\r\nRName=Erika Mueller\r\n"), std::string::npos);
  EXPECT_NE(edi.find("\r\nTName=Jahreswertung\r\n"), std::string::npos);
  run("-b 144 -c Juni juni");
  EXPECT_NE(readFile(dir / "juni.edi").find("\r\nTName=Juni\r\n"), std::string::npos);
}

TEST_F(ExporterRunTest, AHeaderFileNamedByTheOption) {
  // The band comes from this file instead of an option, and has to reach both outputs: as 432 MHz
  // in the EDI file, as 70cm in the ADIF file.
  writeFile(dir / "kopf", "RName=Max\nPBand=432 MHz\nBogus=1\n");
  testing::Outcome o = run("--header kopf -c Juni juni");
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find("Kopfdatei, Zeile 3: »Bogus« ist keine Kopfzeile der EDI-Datei"), std::string::npos);
  EXPECT_NE(readFile(dir / "juni.edi").find("\r\nPBand=432 MHz\r\n"), std::string::npos);
  EXPECT_NE(readFile(dir / "juni.adi").find("<BAND:4>70cm "), std::string::npos);
  // A header file named by the option must exist. Unlike the one in the configuration folder, its
  // absence is a failure and no reason for a template.
  o = run("--header fehlt juni");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(
      o.err,
      "exporter: Die Datei »fehlt« konnte nicht geöffnet werden: Datei oder Verzeichnis nicht gefunden\n");
}

TEST_F(ExporterRunTest, NamesWhateverTheirCaseAndInAFolder) {
  writeHeader(kFullHeader);
  std::filesystem::create_directory(dir / "contests");
  std::filesystem::rename(dir / "juni.dat", dir / "contests" / "JUNI.DAT");
  std::filesystem::rename(dir / "juni.log", dir / "contests" / "JUNI.LOG");
  // Three spellings meet here: Juni is asked for, JUNI.DAT is found, and the outputs take the
  // found stem with a lower-case extension, JUNI.edi.
  testing::Outcome o = run("-b 144 -c Juni contests/Juni");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "contests" / "JUNI.edi"));
  EXPECT_TRUE(std::filesystem::exists(dir / "contests" / "JUNI.adi"));
  // laender.dat beside the contest files serves when the current folder has none.
  std::filesystem::rename(dir / "laender.dat", dir / "contests" / "laender.dat");
  EXPECT_EQ(run("-b 144 -c Juni contests/juni").status, 0);
}

// The operand is taken as its bytes, every character kept: UTF-8, or from a
// script in Latin-1 its Latin-1 letters, both finding the logger's "märz"; a
// name that would lose a character, or is too long, is refused, never cut.
TEST_F(ExporterRunTest, TheNameIsTakenAsItsBytes) {
  writeHeader(kFullHeader);
  for (const char* extension : {".dat", ".log"}) {
    std::filesystem::rename(dir / ("juni" + std::string(extension)),
                            dir / ("m\xC3\xA4rz" + std::string(extension)));
  }
  const struct {
    std::string operand;
    int status;
    std::string said;
  } cases[] = {
      {"m\xC3\xA4rz", 0, "Geschrieben: m\xC3\xA4rz.edi"},
      {"m\xE4rz", 0, "Geschrieben: m\xC3\xA4rz.edi"},
      {"m\x85rz", 1, "exporter: Der Name »m?rz« hat Zeichen, die Codepage 437 nicht kennt"},
      {std::string(41, 'k'), 1, "exporter: Der Name »" + std::string(41, 'k') + "« ist zu lang"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir / "m\xC3\xA4rz.edi");
    testing::Outcome o = run("-b 144 -c Juni " + c.operand);
    EXPECT_EQ(o.status, c.status) << c.operand << o.err;
    EXPECT_NE((c.status == 0 ? o.out : o.err).find(c.said), std::string::npos) << c.operand << o.out << o.err;
    EXPECT_EQ(std::filesystem::exists(dir / "m\xC3\xA4rz.edi"), c.status == 0) << c.operand;
  }
}

// A missing country file also says where one is to be had.
TEST_F(ExporterRunTest, AMissingFileEndsWithItsNameAndStatusOne) {
  struct Case {
    const char* file;
    const char* named;
    bool whereCountryFilesAre;
  };
  const Case cases[] = {{"juni.log", "»juni.log«", false},
                        {"juni.dat", "»juni.dat«", false},
                        {"laender.dat", "»laender.dat«", true}};
  // Each round takes away one file and puts it back at the end, so that a single file is missing
  // in each run.
  for (const auto& [file, named, whereCountryFilesAre] : cases) {
    std::string kept = readFile(dir / file);
    std::filesystem::remove(dir / file);
    testing::Outcome o = run("-b 144 juni");
    EXPECT_EQ(o.status, 1) << file;
    EXPECT_NE(o.err.find(named), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("nicht gefunden"), std::string::npos) << o.err;
    // Comparing the search result with the flag checks both ways: the hint must appear for
    // laender.dat and must not for the contest files.
    EXPECT_EQ(o.err.find("\nEine laender.dat liegt den Quellen bei (data/laender.dat)") != std::string::npos,
              whereCountryFilesAre)
        << o.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "juni.edi")) << file;
    EXPECT_FALSE(std::filesystem::exists(headerPath())) << "no template before the contest is read";
    writeFile(dir / file, kept);
  }
}

// The files appear in their order, EDI, ADIF, map, each whole: one that
// cannot be put in place (its name taken by a folder) ends the run there,
// the files before it written, those after it as they were, and the check
// printed whole.
TEST_F(ExporterRunTest, AFileThatCannotBeWrittenLeavesNoHalfFile) {
  writeHeader(kFullHeader);
  testing::Outcome clean = run("-b 144 -c Juni juni");
  ASSERT_EQ(clean.status, 0) << clean.err;
  const char* const outputs[] = {"juni.edi", "juni.adi", "juni.svg"};
  std::map<std::string, std::string> written;
  for (const char* file : outputs) written[file] = readFile(dir / file);
  for (std::size_t failing = 0; failing < std::size(outputs); ++failing) {
    for (const char* file : outputs) writeFile(dir / file, "alt");
    std::filesystem::remove(dir / outputs[failing]);
    std::filesystem::create_directories(dir / outputs[failing] / "voll");
    testing::Outcome o = run("-b 144 -c Juni juni");
    EXPECT_EQ(o.status, 1) << outputs[failing];
    EXPECT_NE(o.err.find(std::string("»") + outputs[failing] + "«"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, clean.out.substr(0, clean.out.find("Geschrieben: "))) << outputs[failing];
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
      if (i == failing) continue;
      EXPECT_EQ(readFile(dir / outputs[i]), i < failing ? written[outputs[i]] : "alt")
          << outputs[i] << " when " << outputs[failing] << " fails";
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "juni.dat" || name == "juni.log" || name == "juni.adi" || name == "juni.edi" ||
                  name == "juni.svg" || name == "laender.dat" || name == "config" || name == "stdout" ||
                  name == "stderr")
          << "left behind: " << name;
    }
    std::filesystem::remove_all(dir / outputs[failing]);
  }
}

// A read-only output is the operator's decision: kept, said, status 1, and
// nothing written.
TEST_F(ExporterRunTest, AReadOnlyOutputIsKeptAndNothingIsWritten) {
  writeHeader(kFullHeader);
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"juni.edi", "exporter: Die EDI-Datei »juni.edi« ist schreibgeschützt und bleibt, wie sie ist"},
      {"juni.adi", "exporter: Die ADIF-Datei »juni.adi« ist schreibgeschützt und bleibt, wie sie ist"},
      {"juni.svg", "exporter: Die Karte »juni.svg« ist schreibgeschützt und bleibt, wie sie ist"},
  };
  for (const auto& c : cases) {
    for (const char* ext : {".edi", ".adi", ".svg"})
      std::filesystem::remove(dir / (std::string("juni") + ext));
    writeFile(dir / c.file, "alt");
    std::filesystem::permissions(dir / c.file, std::filesystem::perms::owner_read);
    testing::Outcome o = run("-b 144 -c Juni juni");
    EXPECT_EQ(o.status, 1) << c.file;
    EXPECT_EQ(o.err.rfind(c.message, 0), 0u) << o.err;
    EXPECT_EQ(o.out.find("Geschrieben:"), std::string::npos) << o.out;
    EXPECT_EQ(readFile(dir / c.file), "alt");
    for (const char* ext : {".edi", ".adi", ".svg"}) {
      std::string other = std::string("juni") + ext;
      if (other != c.file) {
        EXPECT_FALSE(std::filesystem::exists(dir / other)) << c.file << ": " << other;
      }
    }
    std::filesystem::permissions(dir / c.file, std::filesystem::perms::owner_all);
  }
}

// Each run's temporary files have names of their own: a folder named like
// an output with ".tmp" is no one's and stands in no export's way.
TEST_F(ExporterRunTest, AFolderNamedLikeATemporaryFileIsLeftAlone) {
  writeHeader(kFullHeader);
  for (const char* file : {"juni.edi.tmp", "juni.adi.tmp", "juni.svg.tmp"}) {
    std::filesystem::create_directory(dir / file);
    writeFile(dir / file / "inside", "x");
  }
  testing::Outcome o = run("-b 144 -c Juni juni");
  EXPECT_EQ(o.status, 0) << o.err;
  for (const char* file : {"juni.edi", "juni.adi", "juni.svg"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / file)) << file;
    EXPECT_EQ(readFile(dir / (std::string(file) + ".tmp") / "inside"), "x") << file;
  }
}

TEST_F(ExporterRunTest, HelpAndVersion) {
  testing::Outcome o = run("--help");
  EXPECT_EQ(o.status, 0);
  for (const char* option : {"--band", "--contest-name", "--contest-id", "--mode", "--utc-offset", "--header",
                             "--strict", "--no-map", "--help", "--version"}) {
    EXPECT_NE(o.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(o.out.rfind("Aufruf: exporter [OPTION]... NAME...\n", 0), 0u) << o.out;
  o = run("--version");
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(std::regex_match(o.out, std::regex("tarvik-exporter \\(Tarvik\\) [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << o.out;
}

// A wrong command line: status 2 as the suite's other programs have it, the
// message under the name the program was called by, then how to call it.
TEST_F(ExporterRunTest, AWrongCommandLineIsStatusTwoUnderTheCalledName) {
  std::filesystem::create_symlink(TARVIK_EXPORTER, dir / "tarvik-exporter");
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"", "Der Name der Kontest-Dateien fehlt (NAME für NAME.dat und NAME.log)"},
      {"--no-map=ja juni", "Unbekannte Option »--no-map=ja«"},
      {"--strict=1 juni", "Unbekannte Option »--strict=1«"},
      {"-x juni", "Unbekannte Option »-x«"},
      {"juni -b", "Die Option »-b« braucht einen Wert"},
      {"juni --band", "Die Option »--band« braucht einen Wert"},
      {"-u 2x juni", "Die Zeitdifferenz »2x« ist keine ganze Stundenzahl von -24 bis 24"},
      {"-u 25 juni", "Die Zeitdifferenz »25« ist keine ganze Stundenzahl von -24 bis 24"},
      {"-b 2 juni", "Unbekanntes Band »2«: z. B. 144, 432, 1296 oder 2m, 70cm, 23cm"},
      {"-m PSK juni", "Unbekannte Betriebsart »PSK«: SSB, CW, SSB/CW, CW/SSB, AM, FM, RTTY, SSTV oder ATV"},
  };
  for (const auto& c : cases) {
    testing::Outcome o = run(c.args, {}, "./tarvik-exporter");
    EXPECT_EQ(o.status, 2) << c.args;
    EXPECT_EQ(
        o.err,
        std::string("tarvik-exporter: ") + c.message +
            "\nAufruf: tarvik-exporter [OPTION]... NAME...\n»tarvik-exporter --help« zeigt die Hilfe.\n")
        << c.args;
    EXPECT_EQ(o.out, "") << c.args;
    EXPECT_FALSE(std::filesystem::exists(dir / "juni.edi")) << c.args;
  }
  // A failure is status 1 under the same name.
  testing::Outcome o = run("fehlt", {}, "./tarvik-exporter");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err.rfind("tarvik-exporter: Die Datei »fehlt.dat«", 0), 0u) << o.err;
}

}  // namespace
}  // namespace exporter
