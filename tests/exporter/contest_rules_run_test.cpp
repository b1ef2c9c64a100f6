// The contest as its organisers define it, through the built exporter: the
// period at both ends and a log kept in local time, the rules and their
// claim, and the contest file that holds them (read, overridden, saved).
// The files are read back with the tests' REG1TEST reader and the npm ADIF
// reader; the claim is re-scored here by the robots' formula.
#include <gtest/gtest.h>

#include <algorithm>

#include "adif_read.h"
#include "exporter_fixture.h"
#include "tests/support/edi_reader.h"

namespace exporter {
namespace {

using testing::qso;

class ContestRulesRunTest : public testing::ExporterFolder {
 protected:
  void SetUp() override {
    ExporterFolder::SetUp();
    writeHeader("RName=Max\n");
  }

  testing::EdiFile edi() const { return testing::readEdi(testing::readFile(dir / "juni.edi")); }
  std::vector<testing::Record> adif() const {
    std::string header;
    return testing::objectsOf(testing::readWithAdifParser(dir / "juni.adi"), &header);
  }
};

// A period of 14:00 to 14:00 UT: a contact a day early, one at the end's
// minute, one half an hour after it and one dated the day after are named
// and not claimed; the EDI file leaves them out, the ADIF file keeps them.
TEST_F(ContestRulesRunTest, ContactsOutsideThePeriodAreNamedAtBothEnds) {
  writeContest("juni", {
                           qso("14:30", "DL1EAR", "59001", "JO50WS", "223", 1, false, "14.06.2024"),
                           qso("14:00", "DK2XY", "59002", "JO62RN", "7", 2),
                           qso("13:59", "OK1KPA", "59003", "JO70FD", "274", 3, false, "16.06.2024"),
                           qso("14:00", "SP6END", "59004", "JO82KJ", "237", 4, false, "16.06.2024"),
                           qso("14:30", "OE3XMA", "59005", "JN88EF", "522", 5, false, "16.06.2024"),
                           qso("09:00", "G4LAST", "59006", "IO91WM", "929", 6, false, "17.06.2024"),
                           qso("10:00", "HB9BAD", "59A012", "JN47PG", "652", 7, false, "16.06.2024"),
                           qso("10:05", "OZ7LONG", "6991044", "JO65AA", "500", 8, false, "16.06.2024"),
                       });
  testing::Outcome o = run("-b 144 -c Juni --period=2024-06-15T14:00/2024-06-16T14:00 juni");
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string outside =
      ": außerhalb des Kontest-Zeitraums 15.06.2024 14:00 bis 16.06.2024 14:00 UT: nicht gewertet, nicht in "
      "der EDI-Datei\n";
  for (const char* contact : {"QSO 001 DL1EAR", "QSO 004 SP6END", "QSO 005 OE3XMA", "QSO 006 G4LAST"})
    EXPECT_NE(o.out.find(std::string("\n") + contact + outside), std::string::npos) << contact << "\n"
                                                                                    << o.out;
  for (const char* contact : {"QSO 002 DK2XY", "QSO 003 OK1KPA"})
    EXPECT_EQ(o.out.find(contact), std::string::npos);
  // Received reports that cannot be read: named, in the EDI file with 0 points, not claimed.
  EXPECT_NE(o.out.find(
                "\nQSO 007 HB9BAD: empfangener Rapport »59A012« ist kein Rapport mit Nummer: nicht gewertet, "
                "0 Punkte\n"),
            std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("\nQSO 008 OZ7LONG: empfangener Rapport »6991044« ist kein Rapport mit Nummer"),
            std::string::npos)
      << o.out;
  EXPECT_EQ(o.out.find("Ohne Kontest-Zeitraum"), std::string::npos);

  const testing::EdiFile e = edi();
  EXPECT_EQ(e.faults, std::vector<std::string>{});
  ASSERT_EQ(e.records.size(), 4u);
  EXPECT_EQ(e.records[0][2], "DK2XY");
  EXPECT_EQ(e.records[1][2], "OK1KPA");
  EXPECT_EQ(e.records[2][2], "HB9BAD");
  EXPECT_EQ(e.records[2][10], "0");
  EXPECT_EQ(e.records[3][10], "0");
  EXPECT_EQ(e.value("CQSOs"), "2;1");
  EXPECT_EQ(e.value("TDate"), "20240615;20240616");
  EXPECT_EQ(e.value("CToSc"), std::to_string(testing::region1Points("JO62QM", "JO62RN") +
                                             testing::region1Points("JO62QM", "JO70FD")));
  EXPECT_EQ(adif().size(), 8u);
}

// A log kept in local time two hours ahead of UT: read as UT, its last two
// hours fall after the end and are named; with -u 2 none is.
TEST_F(ContestRulesRunTest, ALogInLocalTimeIsCheckedAgainstThePeriodInUt) {
  writeContest("juni", {qso("16:05", "DK2XY", "59001", "JO62RN", "7", 1),
                        qso("15:10", "OK1KPA", "59002", "JO70FD", "274", 2, false, "16.06.2024"),
                        qso("15:55", "SP6ABC", "59003", "JO82KJ", "237", 3, false, "16.06.2024")});
  const std::string period = " --period=2024-06-15T14:00/2024-06-16T14:00 juni";
  testing::Outcome asUt = run("-b 144 -c Juni" + period);
  ASSERT_EQ(asUt.status, 0) << asUt.err;
  EXPECT_NE(asUt.out.find("QSO 002 OK1KPA: außerhalb des Kontest-Zeitraums"), std::string::npos) << asUt.out;
  EXPECT_NE(asUt.out.find("QSO 003 SP6ABC: außerhalb des Kontest-Zeitraums"), std::string::npos) << asUt.out;
  EXPECT_EQ(edi().records.size(), 1u);
  testing::Outcome local = run("-b 144 -c Juni -u 2" + period);
  ASSERT_EQ(local.status, 0) << local.err;
  EXPECT_EQ(local.out.find("außerhalb"), std::string::npos) << local.out;
  EXPECT_EQ(edi().records.size(), 3u);
}

// A contest of 500 points a big square whose points multiply by the
// countries: the claim and the header's counts say so.
TEST_F(ContestRulesRunTest, ABonusAndMultiplierContestClaimsItsTotal) {
  writeContest("juni", {qso("14:05", "DK2XY", "59001", "JO62RN", "7", 1),
                        qso("14:09", "OK1KPA", "59002", "JO70FD", "274", 2),
                        qso("14:12", "OK2ABC", "59003", "JO70AA", "260", 3)});
  testing::Outcome o = run("-b 144 -c Juni --square-bonus=500 --country-multiplier juni");
  ASSERT_EQ(o.status, 0) << o.err;
  const long points = testing::region1Points("JO62QM", "JO62RN") +
                      testing::region1Points("JO62QM", "JO70FD") + testing::region1Points("JO62QM", "JO70AA");
  const testing::EdiFile e = edi();
  EXPECT_EQ(e.value("CQSOP"), std::to_string(points));
  EXPECT_EQ(e.value("CWWLs"), "2;500;0");  // JO62 and JO70
  EXPECT_EQ(e.value("CWWLB"), "1000");
  EXPECT_EQ(e.value("CDXCs"), "2;0;1");  // Germany and the Czech Republic
  EXPECT_EQ(e.value("CDXCB"), "0");
  EXPECT_EQ(e.value("CToSc"), std::to_string(points * 2 + 1000));
  EXPECT_NE(o.out.find(", Gesamt " + std::to_string(points * 2 + 1000) + " "), std::string::npos) << o.out;
  // The logger's rule claims the points the logger gives.
  ASSERT_EQ(run("-b 144 -c Juni --rules=logger juni").status, 0);
  EXPECT_EQ(edi().value("CToSc"), std::to_string(testing::contestPoints("JO62QM", "JO62RN") +
                                                 testing::contestPoints("JO62QM", "JO70FD") +
                                                 testing::contestPoints("JO62QM", "JO70AA")));
}

// What is typed at every export stands once in NAME.ini: the next export
// needs only the name, an option still wins, a line the exporter cannot take
// is named with its number, and --save writes the file from the options.
TEST_F(ContestRulesRunTest, TheContestFileIsReadOverriddenAndSaved) {
  writeContest("juni", {qso("14:05", "DK2XY", "59001", "JO62RN", "7", 1),
                        qso("14:30", "OK1KPA", "59002", "JO70FD", "274", 2, false, "16.06.2024")});
  testing::Outcome saved = run(
      "-b 432 -c Juni-Kontest --period=2024-06-15T14:00/2024-06-16T14:00 --rules=logger -S SO --save juni");
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_NE(saved.out.find("Geschrieben: juni.ini, juni.edi"), std::string::npos) << saved.out;
  const std::string file = testing::readFile(dir / "juni.ini");
  EXPECT_NE(file.find("\r\nband = 432\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\r\nperiod = 2024-06-15T14:00/2024-06-16T14:00\r\n"), std::string::npos) << file;

  testing::Outcome again = run("juni");
  ASSERT_EQ(again.status, 0) << again.err;
  testing::EdiFile e = edi();
  EXPECT_EQ(e.value("TName"), "Juni-Kontest");
  EXPECT_EQ(e.value("PBand"), "432 MHz");
  EXPECT_EQ(e.value("PSect"), "SO");
  EXPECT_EQ(e.value("CToSc"), "7");  // the logger's rule, OK1KPA after the end
  EXPECT_NE(again.out.find("QSO 002 OK1KPA: außerhalb"), std::string::npos) << again.out;

  // The command line overrides the file; a wrong line is named by its number.
  const auto lines = static_cast<std::size_t>(std::count(file.begin(), file.end(), '\n'));
  testing::writeFile(dir / "juni.ini", file + "farbe = blau\r\nsquare-bonus = viel\r\n");
  testing::Outcome overridden = run("--rules=r1 -p 2024-06-15T14:00/2024-06-17T14:00 juni");
  ASSERT_EQ(overridden.status, 0) << overridden.err;
  e = edi();
  EXPECT_EQ(e.value("CToSc"), std::to_string(testing::region1Points("JO62QM", "JO62RN") +
                                             testing::region1Points("JO62QM", "JO70FD")));
  EXPECT_NE(overridden.out.find("\njuni.ini, Zeile " + std::to_string(lines + 1) +
                                ": »farbe« ist kein Wert des Kontests, nicht übernommen\n"),
            std::string::npos)
      << overridden.out;
  EXPECT_NE(overridden.out.find("\njuni.ini, Zeile " + std::to_string(lines + 2) +
                                ": Der Bonus »viel« ist keine ganze Zahl"),
            std::string::npos)
      << overridden.out;
}

// A station of three bands: one run writes each contest's files and check,
// the EDI files under the names robots expect for several bands, and then the
// station as a whole; --station finds the others from one.
TEST_F(ContestRulesRunTest, AllBandsOfAStationInOneRun) {
  const std::string period = "period = 2024-06-15T14:00/2024-06-16T14:00\r\ncontest-name = Juni\r\n";
  const struct {
    const char* name;
    const char* band;
    std::vector<std::string> records;
  } bands[] = {
      {"juni2m",
       "144",
       {qso("14:05", "DK2XY", "59001", "JO62RN", "7", 1),
        qso("14:09", "OK1KPA", "59002", "JO70FD", "274", 2)}},
      {"juni70", "432", {qso("14:20", "DK2XY", "59001", "JO62RN", "7", 1)}},
      {"juni23", "1296", {qso("15:00", "OK1KPA", "59001", "JO70FD", "274", 1)}},
  };
  for (const auto& b : bands) {
    writeContest(b.name, b.records);
    testing::writeFile(dir / (std::string(b.name) + ".ini"), period + "band = " + b.band + "\r\n");
  }
  testing::Outcome o = run("-e CALL_BAND juni2m juni70 juni23");
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  for (const char* edi : {"DK0TV_144.edi", "DK0TV_432.edi", "DK0TV_1296.edi"})
    EXPECT_TRUE(std::filesystem::exists(dir / edi)) << edi;
  for (const char* file : {"juni2m.adi", "juni70.adi", "juni23.svg"})
    EXPECT_TRUE(std::filesystem::exists(dir / file)) << file;
  for (const char* check : {"Prüfung vor dem Einsenden: juni2m\n", "Prüfung vor dem Einsenden: juni70\n",
                            "Prüfung vor dem Einsenden: juni23\n", "\nStation: 3 Kontests\n"})
    EXPECT_NE(o.out.find(check), std::string::npos) << check << o.out;
  const long two = testing::region1Points("JO62QM", "JO62RN") + testing::region1Points("JO62QM", "JO70FD");
  const long all =
      two + testing::region1Points("JO62QM", "JO62RN") + testing::region1Points("JO62QM", "JO70FD");
  EXPECT_NE(o.out.find("  zusammen                            4 QSOs " +
                       std::string(9 - std::to_string(all).size(), ' ') + std::to_string(all) + " Punkte\n"),
            std::string::npos)
      << o.out;
  EXPECT_EQ(testing::readEdi(testing::readFile(dir / "DK0TV_144.edi")).value("CToSc"), std::to_string(two));

  // From one of them, the station's others are found.
  testing::Outcome station = run("--station juni70");
  ASSERT_EQ(station.status, 0) << station.err;
  EXPECT_NE(station.out.find("\nStation: 3 Kontests\n"), std::string::npos) << station.out;
  EXPECT_NE(station.out.find("Prüfung vor dem Einsenden: juni2m\n"), std::string::npos) << station.out;
}

}  // namespace
}  // namespace exporter
