// The ADIF file the built exporter writes, parsed by an independent reader,
// the npm package adif-parser-ts (tests/exporter/adif_reader, installed by
// scripts/install-deps): every field read back to the value the log holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>

#include "exporter_fixture.h"

namespace exporter {
namespace {

using testing::qso;

using Record = std::map<std::string, std::string>;

// The reader prints {"header":{...},"records":[{...},...]} of flat string
// values; the tests' own values hold no quote or backslash, so a pattern
// takes the objects apart.
std::vector<Record> objectsOf(const std::string& json, std::string* header) {
  std::vector<Record> records;
  std::regex object(R"(\{("[a-z_]+":"[^"]*"(,"[a-z_]+":"[^"]*")*)?\})");
  std::regex pair(R"x("([a-z_]+)":"([^"]*)")x");
  bool first = true;
  for (auto o = std::sregex_iterator(json.begin(), json.end(), object); o != std::sregex_iterator(); ++o) {
    std::string body = o->str();
    Record r;
    for (auto p = std::sregex_iterator(body.begin(), body.end(), pair); p != std::sregex_iterator(); ++p) {
      r[(*p)[1]] = (*p)[2];
    }
    if (first && header != nullptr) {
      *header = body;
      first = false;
      continue;
    }
    first = false;
    records.push_back(r);
  }
  return records;
}

std::string readWithAdifParser(const std::filesystem::path& file) {
  std::string reader = TARVIK_SOURCE_DIR "/tests/exporter/adif_reader";
  if (!std::filesystem::exists(reader + "/node_modules/adif-parser-ts")) {
    ADD_FAILURE() << "adif-parser-ts is not installed: run scripts/install-deps";
    return {};
  }
  std::string command = "node '" + reader + "/read-adif.js' '" + file.string() + "'";
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return out;
}

class AdifFileTest : public testing::ExporterFolder {};

// What a logbook takes from the header: the band on every record whenever one
// is known (from the option or the header file, in any usual spelling), the
// operator and the power; no band at all is a finding that names both files.
TEST_F(AdifFileTest, TheStationsFieldsFromTheHeader) {
  writeContest("juni", {qso("14:05", "DK2XY", "59011", "JO62RN", "7", 1),
                        qso("14:22", "DL0GTH", "599102", "JO50WS", "220", 2, false, "15.06.2024", "599")});
  const struct {
    const char* header;
    const char* args;
    const char* band;  // "" for none
    const char* op;
    const char* power;  // "" for none
  } cases[] = {
      {"RName=Max\nPBand=70 cm\nMOpe1=dl1abc; DK2XY\nSPowe=750 W\n", "juni", "70cm", "DL1ABC", "750"},
      {"RName=Max\nPBand=145 MHz\nSPowe=0,5\n", "juni", "2m", "DK0TV", "0.5"},
      {"RName=Max\nPBand=2 m\nMOpe1=;OE3XMA\n", "-b 23cm juni", "23cm", "OE3XMA", ""},
      {"RName=Max\nPBand=2 Meter\n", "juni", "", "DK0TV", ""},
      {"RName=Max\n", "juni", "", "DK0TV", ""},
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
      EXPECT_EQ(r.at("operator"), c.op) << c.header;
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
                         {"operator", "DK0TV"},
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
  // A four-character locator has no distance of its own.
  EXPECT_EQ(records[3], with({{"call", "OK1KPA"},
                              {"qso_date", "20240615"},
                              {"time_on", "2340"},
                              {"mode", "SSB"},
                              {"rst_sent", "59"},
                              {"stx", "4"},
                              {"rst_rcvd", "57"},
                              {"srx", "20"},
                              {"gridsquare", "JO70"}}));
  EXPECT_EQ(records[4].at("qso_date"), "20240616");
  EXPECT_EQ(records[4].at("srx"), "1077");
  EXPECT_EQ(records[4].at("distance"), "943");
}

TEST_F(AdifFileTest, FieldLengthsCountBytesAndTheTextIsAscii) {
  writeContest("odd", {qso("14:05", units::utf8ToCp437("DK2XÖ"), "59011", "JO62RN", "7", 1)}, 0,
               units::utf8ToCp437("DKÄTV"));
  ASSERT_EQ(run("--mode CW/SSB odd").status, 0);
  std::string text = testing::readFile(dir / "odd.adi");
  for (unsigned char c : text) ASSERT_LT(c, 0x80);
  EXPECT_NE(text.find("<CALL:6>DK2XOe "), std::string::npos);
  EXPECT_NE(text.find("<STATION_CALLSIGN:6>DKAeTV "), std::string::npos);
  std::vector<Record> records = objectsOf(readWithAdifParser(dir / "odd.adi"), nullptr);
  ASSERT_EQ(records.size(), 2u);  // the header object, then the record
  EXPECT_EQ(records[1].at("call"), "DK2XOe");
  EXPECT_EQ(records[1].at("mode"), "CW");
  EXPECT_EQ(records[1].count("band"), 0u);
}

}  // namespace
}  // namespace exporter
