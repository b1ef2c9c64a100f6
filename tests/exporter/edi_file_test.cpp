// The EDI file the built exporter writes, read back by the tests' own reader
// of the REG1TEST definition: its form, the header in the definition's order,
// the records field by field against the log, the counts of the header equal
// to the records, and the N flags on exactly the first contact per big square
// and country.
#include <gtest/gtest.h>

#include <set>

#include "exporter_fixture.h"
#include "tests/support/edi_reader.h"

namespace exporter {
namespace {

using testing::qso;

// The country of a call by the fixture's country file, read here on its own:
// the first country whose list holds the call's first k characters.
std::set<std::string> countriesOf(const std::string& call) {
  std::set<std::string> found;
  for (std::size_t i = 0; i + 2 < testing::kCountries.size(); i += 3) {
    std::size_t k = std::stoul(testing::kCountries[i + 1]);
    std::string list = " " + testing::kCountries[i + 2];
    if (call.size() >= k && list.find(" " + call.substr(0, k) + " ") != std::string::npos) {
      found.insert(testing::kCountries[i]);
    }
  }
  return found;
}

class EdiFileTest : public testing::ExporterFolder {
 protected:
  const std::vector<std::string> records = {
      qso("14:01", "DL1ABC", "59003", "", "", 1),  // no locator: no points, not valid
      qso("14:05", "DK2XY", "59011", "JO62RN", "7", 2),
      qso("14:09", "OK1KPA", "57020", "JO70FD", "274", 3),
      qso("14:22", "DL0GTH", "599102", "JO50WS", "220", 4, false, "15.06.2024", "599"),
      qso("14:52", "OE3XMA", "59031", "JN88EF", "522", 5),
      qso("15:03", "DK2XY", "59011", "JO62RN", "7", 6, true),
      qso("15:20", "OM3KII", "59066", "JN88NE", "550", 7),
      qso("15:41", "HB9XC", "57012", "JN47PG", "652", 8),
      qso("23:59", "I4XCC", "53009", "JN54PD", "943", 9),
      qso("00:10", "OK2KKW", "5991077", "JN99AJ", "477", 10, false, "16.06.2024"),
      qso("00:12", "SP3XYZ", "59044", "JO82", "237", 11, false, "16.06.2024"),
  };

  void SetUp() override {
    ExporterFolder::SetUp();
    writeContest("juni", records, 7305);
    writeHeader("RName=Erika Müller\nRCall=DK0TV\nSAntH=12;410\nPClub=B 01\n");
  }
};

TEST_F(EdiFileTest, FormAndHeaderAsTheDefinitionHasThem) {
  testing::Outcome o = run("--band 144 --contest-name 'Juni-Contest' juni");
  ASSERT_EQ(o.status, 0) << o.err;
  test_support::EdiFile edi = test_support::readEdi(testing::readFile(dir / "juni.edi"));
  EXPECT_EQ(edi.faults, std::vector<std::string>{});
  std::vector<std::string> keys;
  for (const auto& [key, value] : edi.header) keys.push_back(key);
  EXPECT_EQ(keys, test_support::kRegOneTestKeys);
  EXPECT_EQ(edi.value("TName"), "Juni-Contest");
  EXPECT_EQ(edi.value("TDate"), "20240615;20240616");
  EXPECT_EQ(edi.value("PCall"), "DK0TV");
  EXPECT_EQ(edi.value("PWWLo"), "JO62QM");
  EXPECT_EQ(edi.value("PSect"), "B");
  EXPECT_EQ(edi.value("PBand"), "144 MHz");
  EXPECT_EQ(edi.value("RName"), "Erika Mueller");
  EXPECT_EQ(edi.value("SAntH"), "12;410");
  EXPECT_EQ(edi.value("PClub"), "B 01");
  EXPECT_EQ(edi.value("RAdr1"), "");
  // The program and its version, for contest managers who trace a program's faults.
  std::string version = run("--version").out;
  EXPECT_EQ(
      edi.endLine,
      "[END;Tarvik " + version.substr(version.rfind(' ') + 1, version.size() - version.rfind(' ') - 2) + "]");
}

TEST_F(EdiFileTest, RecordsFieldByFieldAndTheCountsOfTheHeader) {
  ASSERT_EQ(run("-b 2m -c Juni juni").status, 0);
  test_support::EdiFile edi = test_support::readEdi(testing::readFile(dir / "juni.edi"));
  ASSERT_EQ(edi.faults, std::vector<std::string>{});
  ASSERT_EQ(edi.records.size(), records.size());
  using Fields = std::vector<std::string>;
  EXPECT_EQ(edi.records[0],
            (Fields{"240615", "1401", "DL1ABC", "1", "59", "001", "59", "003", "", "", "0", "", "", "", ""}));
  const auto r1 = [](const char* wwl) { return std::to_string(testing::region1Points("JO62QM", wwl)); };
  EXPECT_EQ(edi.records[3], (Fields{"240615", "1422", "DL0GTH", "2", "599", "004", "599", "102", "", "JO50WS",
                                    r1("JO50WS"), "", "N", "", ""}));
  EXPECT_EQ(edi.records[5], (Fields{"240615", "1503", "DK2XY", "1", "59", "006", "59", "011", "", "JO62RN",
                                    "0", "", "", "", "D"}));
  EXPECT_EQ(edi.records[9], (Fields{"240616", "0010", "OK2KKW", "3", "59", "010", "599", "1077", "", "JN99AJ",
                                    r1("JN99AJ"), "", "N", "", ""}));
  EXPECT_EQ(edi.records[10][9], "");  // "JO82": an incomplete contact, no WWL of a locator's shape
  EXPECT_EQ(edi.records[10][10], "0");

  // Totals counted here from the records the file holds.
  long valid = 0, points = 0, longest = 0;
  std::string longestCall;
  std::set<std::string> squares, countries;
  for (std::size_t i = 0; i < edi.records.size(); ++i) {
    const Fields& f = edi.records[i];
    // The points the Region 1 robots give, for a duplicate none.
    EXPECT_EQ(f[10], std::to_string(f[14] == "D" ? 0 : testing::region1Points(edi.value("PWWLo"), f[9])))
        << "record " << i + 1;
    bool counts = f[14] != "D" && !f[9].empty();
    bool firstSquare = counts && !f[9].empty() && squares.insert(f[9].substr(0, 4)).second;
    bool firstCountry = false;
    if (counts) {
      for (const std::string& c : countriesOf(f[2]))
        firstCountry = countries.insert(c).second || firstCountry;
    }
    EXPECT_EQ(f[12], firstSquare ? "N" : "") << "record " << i + 1;
    EXPECT_EQ(f[13], firstCountry ? "N" : "") << "record " << i + 1;
    if (!counts) continue;
    ++valid;
    points += std::stol(f[10]);
    if (std::stol(f[10]) > longest) {
      longest = std::stol(f[10]);
      longestCall = f[2] + ";" + f[9];
    }
  }
  EXPECT_EQ(edi.value("CQSOs"), std::to_string(valid) + ";1");
  EXPECT_EQ(edi.value("CQSOP"), std::to_string(points));
  EXPECT_EQ(edi.value("CToSc"), std::to_string(points));
  // No bonus, no multiplier: the claim is the sum of the points.
  EXPECT_EQ(edi.value("CWWLs"), std::to_string(squares.size()) + ";0;0");
  EXPECT_EQ(edi.value("CDXCs"), std::to_string(countries.size()) + ";0;0");
  EXPECT_EQ(edi.value("CODXC").substr(0, longestCall.size() + 1), longestCall + ";");
  EXPECT_EQ(valid, 8);
  EXPECT_EQ(countries.size(), 5u);
}

TEST_F(EdiFileTest, ModeFromTheOptionAndUniversalTimeFromLocalTime) {
  ASSERT_EQ(run("--mode FM --utc-offset 2 -b 144 -c Juni juni").status, 0);
  test_support::EdiFile edi = test_support::readEdi(testing::readFile(dir / "juni.edi"));
  ASSERT_EQ(edi.faults, std::vector<std::string>{});
  EXPECT_EQ(edi.records[0][0] + " " + edi.records[0][1], "240615 1201");
  EXPECT_EQ(edi.records[9][0] + " " + edi.records[9][1], "240615 2210");
  for (const auto& f : edi.records) EXPECT_EQ(f[3], "6");
  EXPECT_EQ(edi.value("TDate"), "20240615;20240615");
}

// The mode code of a contact whose record has the rig's columns is the rig's
// (FM with reports of two digits, 0 for packet, which has no code), above
// the option; the report shapes only decide where the record has none.
TEST_F(EdiFileTest, ModeFromTheRigWhereTheRecordHasIt) {
  auto contact = [](const char* call, const char* rst, int serial, const char* received, const char* mode) {
    return test_support::record({.date = "15.06.2024",
                                 .time = "14:05",
                                 .call = call,
                                 .sent = rst + contest::serialText(serial),
                                 .received = received,
                                 .locator = "JO50WS",
                                 .points = "220",
                                 .rig = *mode ? contest::rigText(144300, mode) : ""});
  };
  writeContest("juni",
               {contact("DK2XY", "59", 1, "59011", "FM"), contact("DL0GTH", "599", 2, "599102", "USB"),
                contact("OK1KPA", "59", 3, "59020", "PKTUSB"), contact("I4XCC", "599", 4, "599009", "")});
  for (const auto& [args, codes] :
       {std::pair{"-b 144 -c Juni juni", "6 1 0 2"}, std::pair{"--mode AM -b 144 -c Juni juni", "6 1 0 5"}}) {
    ASSERT_EQ(run(args).status, 0) << args;
    test_support::EdiFile edi = test_support::readEdi(testing::readFile(dir / "juni.edi"));
    ASSERT_EQ(edi.faults, std::vector<std::string>{}) << args;
    std::string shown;
    for (const auto& f : edi.records) shown += (shown.empty() ? "" : " ") + f[3];
    EXPECT_EQ(shown, codes) << args;
  }
}

// The header file's section over the scoring group, its remarks under
// [Remarks], its band in the spelling the definition gives.
TEST_F(EdiFileTest, SectionRemarksAndBandFromTheHeaderFile) {
  testing::writeFile(dir / "kopf",
                     "RName=Max\nPSect=SO\nPBand=2 m\nRemarks=Antenne 10 m \xC3\xBC"
                     "ber Grund\nRemarks=[QRV]\n");
  ASSERT_EQ(run("-H kopf -c Juni juni").status, 0);
  test_support::EdiFile edi = test_support::readEdi(testing::readFile(dir / "juni.edi"));
  EXPECT_EQ(edi.faults, std::vector<std::string>{});
  EXPECT_EQ(edi.value("PSect"), "SO");
  EXPECT_EQ(edi.value("PBand"), "144 MHz");
  EXPECT_EQ(edi.remarks, (std::vector<std::string>{"Antenne 10 m ueber Grund", " [QRV]"}));
  testing::writeFile(dir / "kopf", "RName=Max\nPSect=\n");
  ASSERT_EQ(run("-H kopf -b 144 -c Juni juni").status, 0);
  edi = test_support::readEdi(testing::readFile(dir / "juni.edi"));
  EXPECT_EQ(edi.value("PSect"), "B");  // the scoring group of the station file
  EXPECT_EQ(edi.remarks, std::vector<std::string>{});
}

// The header file's texts folded by the table, SPowe as a number of watts,
// and in the check what has no folding and the unit taken off.
TEST_F(EdiFileTest, HeaderTextsFoldedAndNamed) {
  writeHeader(
      "RName=Anna\tMüller\nSTXEq=Selbstbau 1 kW € 500\nSAnte=4 × 11 Element\nRCity=Turm 中\nSPowe=1,5 kW\n");
  testing::Outcome o = run("-b 144 -c Juni juni");
  ASSERT_EQ(o.status, 0) << o.err;
  test_support::EdiFile edi = test_support::readEdi(testing::readFile(dir / "juni.edi"));
  EXPECT_EQ(edi.faults, std::vector<std::string>{});
  EXPECT_EQ(edi.value("RName"), "Anna Mueller");
  EXPECT_EQ(edi.value("STXEq"), "Selbstbau 1 kW EUR 500");
  EXPECT_EQ(edi.value("SAnte"), "4 x 11 Element");
  EXPECT_EQ(edi.value("RCity"), "Turm");
  EXPECT_EQ(edi.value("SPowe"), "1500");
  EXPECT_NE(
      o.out.find("Kopfdatei, Zeile 4: RCity: ohne Entsprechung in 7-Bit-ASCII, weggelassen: »中« (U+4E2D)\n"),
      std::string::npos)
      << o.out;
  EXPECT_NE(
      o.out.find("Kopfdatei, Zeile 5: SPowe »1,5 kW«: geschrieben 1500, die Zahl der Watt ohne die Einheit "
                 "»kW«\n"),
      std::string::npos)
      << o.out;
}

// TDate spans the earliest and the latest readable date, whatever stands
// first and last in the log.
TEST_F(EdiFileTest, TheDatesOfTheContestAreTheEarliestAndTheLatest) {
  writeContest("tage", {qso("14:05", "DK2XY", "59011", "JO62RN", "7", 1, false, "xx.06.2024"),
                        qso("00:10", "OK1KPA", "57020", "JO70FD", "274", 2, false, "16.06.2024"),
                        qso("23:50", "DL5MUX", "59021", "JN58TD", "502", 3, false, "15.06.2024")});
  ASSERT_EQ(run("-b 144 -c Juni tage").status, 0);
  testing::EdiFile edi = testing::readEdi(testing::readFile(dir / "tage.edi"));
  EXPECT_EQ(edi.faults, std::vector<std::string>{});
  EXPECT_EQ(edi.value("TDate"), "20240615;20240616");
  EXPECT_EQ(edi.records.size(), 2u);
}

TEST_F(EdiFileTest, OnlySevenBitAsciiFromCp437Fields) {
  std::vector<std::string> odd = records;
  odd[1] = qso("14:05", units::utf8ToCp437("DK2XÄ"), "59011", "JO62RN", "7", 2);
  writeContest("odd", odd, 0, units::utf8ToCp437("DKÄTV;"), "JO62QM");
  testing::Outcome o = run("-b 144 -c Juni odd");
  ASSERT_EQ(o.status, 0);
  testing::EdiFile edi = testing::readEdi(testing::readFile(dir / "odd.edi"));
  EXPECT_EQ(edi.faults, std::vector<std::string>{});
  EXPECT_EQ(edi.value("PCall"), "DKAeTV");
  // A call with a letter of code page 437 is no call the files take: left out and named.
  ASSERT_EQ(edi.records.size(), records.size() - 1);
  EXPECT_EQ(edi.records[1][2], "OK1KPA");
  EXPECT_NE(
      o.out.find(
          "QSO 002 DK2XÄ: »DK2XÄ« hat nicht die Form eines Rufzeichens, nicht in EDI- und ADIF-Datei\n"),
      std::string::npos)
      << o.out;
}

}  // namespace
}  // namespace exporter
