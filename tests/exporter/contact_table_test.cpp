// One table of contacts, each with a fault a typed, edited or merged log can
// hold, exported by the built exporter: what the EDI file (read by the tests'
// own REG1TEST reader) and the ADIF file (read by the npm reader) hold for
// each, and the line of the check that names it by serial number and call.
#include <gtest/gtest.h>

#include "adif_read.h"
#include "exporter_fixture.h"
#include "tests/support/edi_reader.h"

namespace exporter {
namespace {

using testing::qso;

struct Row {
  const char* what;
  std::string line;
  // EDI: call, received report and number, WWL, points, duplicate flag; a
  // call of nullptr: no record in either file.
  const char* call;
  const char* rstReceived;
  const char* numberReceived;
  const char* wwl;
  const char* points;
  const char* duplicate;
  std::string finding;  // the check's line of this contact, "" for none
};

class ContactTableTest : public testing::ExporterFolder {};

TEST_F(ContactTableTest, EachContactInBothFilesAndTheCheck) {
  const std::string repeated =
      qso("14:10", "OE3XMA", "5991044", "JN88EF", "522", 3, false, "15.06.2024", "599");
  const Row rows[] = {
      {"clean", qso("14:05", "DK2XY", "59011", "JO62RN", "7", 1), "DK2XY", "59", "011", "JO62RN", "7", "",
       ""},
      {"typo locator, letter O for zero", qso("14:08", "HB9QQ", "59012", "JN7OAB", "2408", 2), "HB9QQ", "59",
       "012", "", "0", "",
       "QSO 002 HB9QQ: Locator »JN7OAB« ist kein Locator, unvollständig: 0 Punkte statt 2408"},
      {"report of three and number of four digits", repeated, "OE3XMA", "599", "1044", "JN88EF", "522", "",
       ""},
      {"six digits after a sent RST: the RST split",
       qso("14:12", "OK1KPA", "599003", "JO70FD", "274", 4, false, "15.06.2024", "599"), "OK1KPA", "599",
       "003", "JO70FD", "274", "", ""},
      {"unmarked repeat with a suffix", qso("14:14", "DK2XY/P", "59013", "JO62RN", "7", 5), "DK2XY/P", "59",
       "013", "JO62RN", "0", "D",
       "QSO 005 DK2XY/P: doppelt zu QSO 001 DK2XY, im Log nicht markiert: als doppelt mit 0 Punkten "
       "geschrieben"},
      {"line repeated line for line", repeated, "OE3XMA", "599", "1044", "JN88EF", "0", "D",
       "QSO 003 OE3XMA: dieselbe Zeile wie QSO 003 OE3XMA: als doppelt mit 0 Punkten geschrieben"},
      {"no locator", qso("14:18", "SP3XYZ", "59014", "", "", 6), "SP3XYZ", "59", "014", "", "0", "",
       "QSO 006 SP3XYZ: kein Locator, unvollständig"},
      {"impossible date", qso("14:20", "G4ASR", "59015", "IO91WM", "929", 7, false, "31.09.2024"), nullptr,
       "", "", "", "", "", "QSO 007 G4ASR: Datum »31.09.2024« gibt es nicht, nicht in EDI- und ADIF-Datei"},
      {"a call with a letter of code page 437",
       qso("14:22", units::utf8ToCp437("DL1ÄBC"), "59016", "JO62RN", "7", 8), nullptr, "", "", "", "", "",
       "QSO 008 DL1ÄBC: »DL1ÄBC« hat nicht die Form eines Rufzeichens, nicht in EDI- und ADIF-Datei"},
      {"prefix and suffix", qso("14:24", "HB9/DJ2AB/P", "59017", "JN47PG", "652", 9), "HB9/DJ2AB/P", "59",
       "017", "JN47PG", "652", "", ""},
      {"lower-case locator and call", qso("14:26", "dl5mux", "59018", "jn58td", "502", 10), "DL5MUX", "59",
       "018", "JN58TD", "502", "", ""},
      {"marked, but the station's first", qso("14:28", "SP6ABC", "59019", "JO82KJ", "237", 11, true),
       "SP6ABC", "59", "019", "JO82KJ", "237", "",
       "QSO 011 SP6ABC: im Log als doppelt markiert, ist aber das erste QSO dieser Station: gewertet mit " +
           std::to_string(testing::region1Points("JO62QM", "JO82KJ")) + " Punkten"},
      {"points that are not the locators'", qso("14:30", "I4XCC", "59020", "JN54PD", "900", 12), "I4XCC",
       "59", "020", "JN54PD", "943", "", "QSO 012 I4XCC: Punkte im Log 900, nach der Regel des Loggers 943"},
      {"six digits after a sent RS: RS and a number from 1000 on",
       qso("14:32", "OZ1XYZ", "591207", "JO62RN", "7", 13), "OZ1XYZ", "59", "1207", "JO62RN", "7", "", ""},
      {"a received report of the other shape", qso("14:34", "LY2ABC", "5991015", "KO24PR", "822", 14),
       "LY2ABC", "599", "1015", "KO24PR", "822", "",
       "QSO 014 LY2ABC: gesendeter Rapport »59« ist RS, empfangener »599« RST: Betriebsarten gemischt?"},
  };
  std::vector<std::string> lines;
  for (const Row& r : rows) lines.push_back(r.line);
  writeContest("juni", lines);
  writeHeader("RName=Max\n");
  testing::Outcome o = run("-b 144 -c Juni juni");
  ASSERT_EQ(o.status, 0) << o.err;

  testing::EdiFile edi = testing::readEdi(testing::readFile(dir / "juni.edi"));
  EXPECT_EQ(edi.faults, std::vector<std::string>{});
  std::string header;
  std::vector<testing::Record> adif =
      testing::objectsOf(testing::readWithAdifParser(dir / "juni.adi"), &header);
  std::size_t written = 0;
  long claimedPoints = 0;
  for (const Row& r : rows) {
    if (!r.finding.empty()) {
      EXPECT_NE(o.out.find(std::string("\n") + r.finding + "\n"), std::string::npos) << r.what << "\n"
                                                                                     << o.out;
    }
    if (r.call == nullptr) continue;
    ASSERT_LT(written, edi.records.size()) << r.what;
    ASSERT_LT(written, adif.size()) << r.what;
    const std::vector<std::string>& f = edi.records[written];
    EXPECT_EQ(f[2], r.call) << r.what;
    EXPECT_EQ(f[6], r.rstReceived) << r.what;
    EXPECT_EQ(f[7], r.numberReceived) << r.what;
    EXPECT_EQ(f[9], r.wwl) << r.what;
    EXPECT_EQ(f[14], r.duplicate) << r.what;
    // Points are the Region 1 robots', computed here from their rule; the
    // log's (the logger's rule) where the check names them.
    const bool claimed = std::string_view(r.points) != "0";
    EXPECT_EQ(f[10], std::to_string(claimed ? testing::region1Points("JO62QM", f[9]) : 0)) << r.what;
    if (claimed) {
      EXPECT_EQ(r.points, std::to_string(testing::contestPoints("JO62QM", f[9]))) << r.what;
      claimedPoints += testing::region1Points("JO62QM", f[9]);
    }
    testing::Record& a = adif[written];
    EXPECT_EQ(a["call"], r.call) << r.what;
    EXPECT_EQ(a["rst_rcvd"], r.rstReceived) << r.what;
    EXPECT_EQ(a["srx"], std::to_string(std::stol(r.numberReceived))) << r.what;
    EXPECT_EQ(a.contains("gridsquare") ? a["gridsquare"] : "", r.wwl) << r.what;
    EXPECT_EQ(a["band"], "2m") << r.what;
    ++written;
  }
  EXPECT_EQ(edi.records.size(), written);
  EXPECT_EQ(adif.size(), written);
  // Claimed totals: the valid contacts and their points, the longest never an incomplete one.
  EXPECT_EQ(edi.value("CQSOs"), "9;1");
  EXPECT_EQ(edi.value("CQSOP"), std::to_string(claimedPoints));
  EXPECT_EQ(edi.value("CToSc"), std::to_string(claimedPoints));
  EXPECT_EQ(edi.value("CODXC"), "I4XCC;JN54PD;" + std::to_string(testing::region1Km("JO62QM", "JN54PD")));
}

// The own locator corrected in the station file after the contest: the log's
// points are those of the old one; the files carry the new one's, said once.
TEST_F(ContactTableTest, AnOwnLocatorChangedAfterTheContestIsSaidOnce) {
  // Points as they were logged from JO50WS.
  writeContest("juni",
               {qso("14:05", "DK2XY", "59011", "JO62RN", "227", 1),
                qso("14:09", "OK1KPA", "57020", "JO70FD", "196", 2),
                qso("14:12", "DL5MUX", "59021", "JN58TD", "292", 3)},
               715, "DK0TV", "JO62QM");
  writeHeader("RName=Max\n");
  testing::Outcome o = run("-b 144 -c Juni juni");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("\nKopf: Die Punkte von 3 QSOs passen nicht zum eigenen Locator »JO62QM« (nach dem "
                       "Kontest geändert?): geschrieben die aus ihm gerechneten\n"),
            std::string::npos)
      << o.out;
  EXPECT_EQ(o.out.find("Punkte im Log"), std::string::npos) << o.out;
  testing::EdiFile edi = testing::readEdi(testing::readFile(dir / "juni.edi"));
  EXPECT_EQ(edi.value("PWWLo"), "JO62QM");
  EXPECT_EQ(edi.value("CQSOP"), std::to_string(testing::region1Points("JO62QM", "JO62RN") +
                                               testing::region1Points("JO62QM", "JO70FD") +
                                               testing::region1Points("JO62QM", "JN58TD")));
  EXPECT_EQ(edi.value("CODXC"), "DL5MUX;JN58TD;" + std::to_string(testing::region1Km("JO62QM", "JN58TD")));
  std::string header;
  std::vector<testing::Record> adif =
      testing::objectsOf(testing::readWithAdifParser(dir / "juni.adi"), &header);
  ASSERT_EQ(adif.size(), 3u);
  EXPECT_EQ(adif[2]["distance"], std::to_string(testing::region1Km("JO62QM", "JN58TD")));
}

// An empty log is a finding: the status of findings under --strict.
TEST_F(ContactTableTest, AnEmptyLogIsAFinding) {
  writeContest("juni", {});
  writeHeader("RName=Max\n");
  testing::Outcome o = run("--strict -b 144 -c Juni juni");
  EXPECT_EQ(o.status, 3);
  EXPECT_NE(o.out.find("\nKopf: Das Log enthält keine QSO: EDI- und ADIF-Datei ohne QSOs\n"),
            std::string::npos)
      << o.out;
  testing::EdiFile edi = testing::readEdi(testing::readFile(dir / "juni.edi"));
  EXPECT_EQ(edi.faults, std::vector<std::string>{});
  EXPECT_EQ(edi.records.size(), 0u);
}

}  // namespace
}  // namespace exporter
