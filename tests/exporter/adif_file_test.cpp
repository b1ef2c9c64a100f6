// The ADIF file the built exporter writes, parsed by an independent reader,
// the npm package adif-parser-ts (tests/exporter/adif_reader, installed by
// scripts/install-deps): every field read back to the value the log holds.
#include <gtest/gtest.h>

#include <regex>

#include "adif_read.h"
#include "exporter_fixture.h"

namespace exporter {
namespace {

using testing::qso;

using testing::objectsOf;
using testing::readWithAdifParser;
using testing::Record;

// Runs the exporter on a small log and compares the ADIF file it writes with the values put in.
// Each test writes the contest's files first, then calls run with the command line and checks the
// status before it reads the .adi file. readWithAdifParser turns that file into JSON, and
// objectsOf splits this into the header text and one Record per contact. The tests share the
// fixture's folder dir as the place where the output is found.
class AdifFileTest : public testing::ExporterFolder {};

// What a logbook takes from the header: the band on every record whenever one
// is known (from the option or the header file, in any usual spelling), the
// power in watts, and OPERATOR (who logged the contacts) only where one
// operator did; no band at all is a finding that names both files.
TEST_F(AdifFileTest, TheStationsFieldsFromTheHeader) {
  writeContest("juni", {qso("14:05", "DK2XY", "59011", "JO62RN", "7", 1),
                        qso("14:22", "DL0GTH", "599102", "JO50WS", "220", 2, false, "15.06.2024", "599")});
  const struct {
    const char* header;
    const char* args;
    const char* band;   // "" for none
    const char* op;     // "" for none
    const char* power;  // "" for none
  } cases[] = {
      {"RName=Max\nPBand=70 cm\nMOpe1=dl1abc\nSPowe=750 W\n", "juni", "70cm", "DL1ABC", "750"},
      {"RName=Max\nPBand=145 MHz\nMOpe1=dl1abc; DK2XY\nSPowe=0,5\n", "juni", "2m", "", "0.5"},
      {"RName=Max\nPBand=2 m\nMOpe1=;OE3XMA\nSPowe=1,5 kW\n", "-b 23cm juni", "23cm", "OE3XMA", "1500"},
      {"RName=Max\nPBand=2 Meter\nMOpe1=OE3XMA\nMOpe2=DL1ABC\nSPowe=ca. 100 W\n", "juni", "", "", ""},
      {"RName=Max\nMOpe1=Erika\n", "juni", "", "", ""},
      {"RName=Max\n", "juni", "", "", ""},
  };
  for (const auto& c : cases) {
    writeHeader(c.header);
    testing::Outcome o = run(std::string("-c Juni ") + c.args);
    ASSERT_EQ(o.status, 0) << c.header << o.err;
    std::string header;
    std::vector<Record> records = objectsOf(readWithAdifParser(dir / "juni.adi"), &header);
    ASSERT_EQ(records.size(), 2u) << c.header;
    for (const Record& r : records) {
      EXPECT_EQ(r.contains("band") ? r.at("band") : "", c.band) << c.header;
      EXPECT_EQ(r.contains("operator") ? r.at("operator") : "", c.op) << c.header;
      EXPECT_EQ(r.at("station_callsign"), "DK0TV") << c.header;
      EXPECT_EQ(r.at("my_gridsquare"), "JO62QM") << c.header;
      EXPECT_EQ(r.contains("tx_pwr") ? r.at("tx_pwr") : "", c.power) << c.header;
    }
    bool noBand = std::string(c.band).empty();
    EXPECT_EQ(
        o.out.find("Kopf: PBand ist leer: ohne Band nimmt der Auswerte-Robot die EDI-Datei nicht an, und "
                   "die ADIF-Datei hat kein BAND") != std::string::npos,
        noBand)
        << o.out;
    EXPECT_EQ(o.out.find("Kopfdatei: PBand »2 Meter« ist kein Band, nicht übernommen") != std::string::npos,
              std::string(c.header).find("2 Meter") != std::string::npos)
        << o.out;
  }
}

TEST_F(AdifFileTest, EveryFieldReadsBackToTheLogsValue) {
  writeContest("juni", {
                           qso("14:05", "DK2XY", "59011", "JO62RN", "7", 1),
                           qso("14:22", "DL0GTH/P", "599102", "JO50WS", "220", 2, false, "15.06.2024", "599"),
                           qso("15:03", "DK2XY", "59011", "JO62RN", "7", 3, true),
                           qso("23:40", "OK1KPA", "57020", "JO70", "274", 4),
                           qso("00:10", "I4XCC", "5991077", "JN54PD", "943", 5, false, "16.06.2024"),
                       });
  ASSERT_EQ(run("--band 432 --contest-id DARC-UKW juni").status, 0);
  std::string header;
  std::vector<Record> records = objectsOf(readWithAdifParser(dir / "juni.adi"), &header);
  EXPECT_NE(header.find(R"("adif_ver":"3.1.4")"), std::string::npos) << header;
  EXPECT_NE(header.find(R"("programid":"Tarvik")"), std::string::npos) << header;
  std::string version = run("--version").out;
  version = version.substr(version.rfind(' ') + 1);
  version.pop_back();
  EXPECT_NE(header.find(R"("programversion":")" + version + "\""), std::string::npos) << header;
  EXPECT_NE(header.find(R"("created_timestamp":"20240615 140000")"), std::string::npos) << header;
  ASSERT_EQ(records.size(), 5u);  // the duplicate too: it was a real contact
  const Record common = {{"band", "70cm"},
                         {"my_gridsquare", "JO62QM"},
                         {"station_callsign", "DK0TV"},
                         {"contest_id", "DARC-UKW"}};
  auto with = [&](Record r) {
    r.insert(common.begin(), common.end());
    return r;
  };
  EXPECT_EQ(records[0], with({{"call", "DK2XY"},
                              {"qso_date", "20240615"},
                              {"time_on", "1405"},
                              {"mode", "SSB"},
                              {"rst_sent", "59"},
                              {"stx", "1"},
                              {"rst_rcvd", "59"},
                              {"srx", "11"},
                              {"gridsquare", "JO62RN"},
                              {"distance", "7"}}));
  EXPECT_EQ(records[1], with({{"call", "DL0GTH/P"},
                              {"qso_date", "20240615"},
                              {"time_on", "1422"},
                              {"mode", "CW"},
                              {"rst_sent", "599"},
                              {"stx", "2"},
                              {"rst_rcvd", "599"},
                              {"srx", "102"},
                              {"gridsquare", "JO50WS"},
                              {"distance", "220"}}));
  EXPECT_EQ(records[2].at("call"), "DK2XY");
  // A four-character locator is an incomplete contact: no grid square, no distance.
  EXPECT_EQ(records[3], with({
                            {"call", "OK1KPA"},
                            {"qso_date", "20240615"},
                            {"time_on", "2340"},
                            {"mode", "SSB"},
                            {"rst_sent", "59"},
                            {"stx", "4"},
                            {"rst_rcvd", "57"},
                            {"srx", "20"},
                        }));
  EXPECT_EQ(records[4].at("qso_date"), "20240616");
  EXPECT_EQ(records[4].at("srx"), "1077");
  EXPECT_EQ(records[4].at("distance"), "943");
}

// A contact whose record has the rig's columns has its FREQ, MODE and BAND
// from them: a 432 MHz contact in a 144 MHz contest is on 70cm (and the check
// names it), an FM contact with reports of two digits is FM. One without
// them has the contest's band and the mode of its reports.
TEST_F(AdifFileTest, FrequencyModeAndBandFromTheRig) {
  auto contact = [](const char* time, const char* call, const char* rst, int serial, const char* received,
                    long kHz, const char* mode) {
    return test_support::record({.date = "15.06.2024",
                                 .time = time,
                                 .call = call,
                                 .sent = rst + contest::serialText(serial),
                                 .received = received,
                                 .locator = "JO50WS",
                                 .points = "220",
                                 .rig = kHz > 0 ? contest::rigText(kHz, mode) : ""});
  };
  writeContest("juni", {contact("14:05", "DK2XY", "59", 1, "59011", 144300, "USB"),
                        contact("14:22", "DL0GTH", "599", 2, "599102", 432200, "CW"),
                        contact("14:40", "OK1KPA", "59", 3, "59020", 145500, "FM"),
                        contact("14:51", "OE3XMA", "59", 4, "59031", 144174, "PKTUSB"),
                        contact("15:03", "I4XCC", "599", 5, "599009", 0, "")});
  testing::Outcome o = run("--band 144 juni");
  ASSERT_EQ(o.status, 0) << o.err;
  std::string header;
  std::vector<Record> records = objectsOf(readWithAdifParser(dir / "juni.adi"), &header);
  ASSERT_EQ(records.size(), 5u);
  const struct {
    const char* freq;  // "" for none
    const char* band;
    const char* mode;
  } expected[] = {
      {"144.300", "2m", "SSB"}, {"432.200", "70cm", "CW"}, {"145.500", "2m", "FM"},
      {"144.174", "2m", "PKT"}, {"", "2m", "CW"},
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    EXPECT_EQ(r.contains("freq") ? r.at("freq") : "", expected[i].freq) << r.at("call");
    EXPECT_EQ(r.at("band"), expected[i].band) << r.at("call");
    EXPECT_EQ(r.at("mode"), expected[i].mode) << r.at("call");
  }
  EXPECT_NE(o.out.find("QSO 002 DL0GTH: Frequenz 432.200 MHz außerhalb des Kontest-Bands 144 MHz"),
            std::string::npos)
      << o.out;
  EXPECT_EQ(o.out.find("Kontest-Bands", o.out.find("Kontest-Bands") + 1), std::string::npos) << o.out;
}

TEST_F(AdifFileTest, FieldLengthsCountBytesAndTheTextIsAscii) {
  writeContest("odd",
               {qso("14:05", "dk2xy", "59011", "jo62rn", "7", 1),
                qso("14:06", units::utf8ToCp437("DK2XÖ"), "59012", "JO62RN", "7", 2)},
               0, units::utf8ToCp437("DKÄTV"));
  ASSERT_EQ(run("--mode CW/SSB odd").status, 0);
  std::string text = testing::readFile(dir / "odd.adi");
  // The loop variable is unsigned because with a signed char the bytes from 0x80 up would be
  // negative and pass the comparison.
  for (unsigned char c : text) ASSERT_LT(c, 0x80);
  EXPECT_NE(text.find("<CALL:5>DK2XY "), std::string::npos);
  // The length is that of the text as written: Ä is one byte in the log but becomes Ae, so five
  // bytes turn into six.
  EXPECT_NE(text.find("<STATION_CALLSIGN:6>DKAeTV "), std::string::npos);
  std::string header;
  std::vector<Record> records = objectsOf(readWithAdifParser(dir / "odd.adi"), &header);
  ASSERT_EQ(records.size(), 1u);  // the call of a CP437 letter is left out
  EXPECT_EQ(records[0].at("call"), "DK2XY");
  EXPECT_EQ(records[0].at("gridsquare"), "JO62RN");  // upper-cased
  // The same kind of contact gave SSB in the test above; here the option CW/SSB decides, and ADIF
  // gets CW.
  EXPECT_EQ(records[0].at("mode"), "CW");
  // Neither option nor header names a band, so the field must be absent, not empty.
  EXPECT_EQ(records[0].count("band"), 0u);
}

}  // namespace
}  // namespace exporter
