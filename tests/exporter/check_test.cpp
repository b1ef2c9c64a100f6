// The check before submission on logs with one fault of each kind, and a
// clean one that gives no finding.
#include "exporter/check.h"

#include <gtest/gtest.h>

#include "exporter_fixture.h"

namespace exporter {
namespace {

using testing::countryLines;
using testing::qso;

// Builds logs in memory, runs checkLog on them and compares the findings as the text an operator
// reads. logOf sets the station and the log text before fillExportLog works on them, and
// findingLines keeps the order in which checkLog reports. Some tests compare the complete list, so
// an extra finding fails them too; the one on unreadable fields just looks for single lines. The
// last test calls isCallShape directly, without a log.
ExportLog logOf(const std::vector<std::string>& lines, const std::string& ownCall = "DK0TV") {
  ExportLog log;
  log.station.ownLocator = "JO62QM";
  log.station.ownCall = ownCall;
  log.station.group = "B";
  setLogText(log, test_support::logFile(lines));
  fillExportLog(log, countryLines(), 0);
  return log;
}

std::vector<std::string> findingLines(const ExportLog& log, const HeaderValues& header) {
  std::vector<std::string> lines;
  for (const Finding& f : checkLog(log, header)) lines.push_back(findingLine(f));
  return lines;
}

// These three values are the ones whose absence gives a finding of its own; with them set, just
// the findings on the contacts remain.
const HeaderValues kFullHeader = {{"TName", "Juni"}, {"PBand", "144 MHz"}, {"RName", "Erika"}};

TEST(CheckTest, ACleanLogHasNoFinding) {
  // A marked duplicate, a portable call and a three-digit report are normal in a log and must not
  // be reported.
  ExportLog log = logOf({qso("14:05", "DK2XY", "59011", "JO62RN", "7", 1),
                         qso("14:09", "OK1KPA", "57020", "JO70FD", "274", 2),
                         qso("14:15", "DK2XY", "59011", "JO62RN", "7", 3, true),
                         qso("14:20", "OE3XMA/P", "599031", "JN88EF", "522", 4, false, "15.06.2024", "599")});
  EXPECT_EQ(findingLines(log, kFullHeader), std::vector<std::string>{});
}

TEST(CheckTest, OneFindingPerRecordAndReason) {
  ExportLog log = logOf({
      qso("14:05", "DK2XY", "59011", "JO62RN", "7", 1),
      qso("14:09", "OK1KPA", "5702x", "JO70FD", "274", 2),                       // received report
      qso("14:15", "SP3XYZ", "59044", "JO82K", "237", 4),                        // locator; serial 3 missing
      qso("14:16", "OZ1FDH", "59008", "", "", 4),                                // no locator; serial 4 twice
      qso("14:10", "PA3CEG", "55017", "JO22MT", "562", 6),                       // backwards; 5 missing
      qso("14:20", "DL/OE3XMA/P", "59031", "JN88EF", "522", 7),                  // two slash parts: a call
      qso("14:21", "DK0TV/P", "59009", "JO62RN", "7", 8),                        // own call
      qso("14:22", "DL7ACG", "59210", "JO62QN", "1", 9),                         // 1 point where 5 are due
      qso("14:23", "DF0MU", "59150", "JO31MK", "450", 10, false, "16.06.2023"),  // before the first day
      qso("14:24", "HB9XC", "57012", "JN47PG", "652", 11),
  });
  EXPECT_EQ(
      findingLines(log, {}),
      (std::vector<std::string>{
          "QSO 002 OK1KPA: empfangener Rapport »5702x« ist kein Rapport mit Nummer: nicht gewertet, 0 Punkte",
          "QSO 004 SP3XYZ: Locator »JO82K« ist kein Locator, unvollständig: 0 Punkte statt 237",
          "QSO 004 OZ1FDH: laufende Nummer 004 kommt mehrfach vor",
          "QSO 004 OZ1FDH: kein Locator, unvollständig",
          "QSO 006 PA3CEG: Zeit läuft rückwärts",
          "QSO 008 DK0TV/P: das eigene Rufzeichen im Log",
          "QSO 009 DL7ACG: Punkte im Log 1, nach der Regel des Loggers 5",
          "QSO 010 DF0MU: Zeit läuft rückwärts",
          "QSO 010 DF0MU: Datum außerhalb des ersten und letzten Tages",
          "Nummer 003: fehlt im Log",
          "Nummer 005: fehlt im Log",
          std::string("Kopf: TName ist leer: ohne Kontest-Namen nimmt der Auswerte-Robot das Log nicht an ") +
              "(--contest-name)",
          std::string("Kopf: PBand ist leer: ohne Band nimmt der Auswerte-Robot die EDI-Datei nicht an, ") +
              "und die ADIF-Datei hat kein BAND (--band oder PBand in der Kopfdatei)",
          std::string("Kopf: RName ist leer: ohne Namen des Verantwortlichen nimmt der Auswerte-Robot das "
                      "Log nicht an ") +
              "(Kopfdatei)",
      }));
}

// REG1TEST takes a sent serial number of at most four digits: one of more
// is named (the serials below it are missing, named apart). The serials are
// of one split only ("5910000": no three-digit report with "0000").
TEST(CheckTest, ASentSerialOfMoreThanFourDigitsIsNamed) {
  const struct {
    int serial;
    const char* finding;  // "" for none
  } cases[] = {
      {1000, ""},
      {10000,
       "QSO 10000 DK2XY: gesendete laufende Nummer 10000 hat mehr als vier Ziffern: so geschrieben, nimmt "
       "der "
       "Auswerte-Robot die EDI-Datei nicht an"},
      {100000,
       "QSO 100000 DK2XY: gesendete laufende Nummer 100000 hat mehr als vier Ziffern: so geschrieben, nimmt "
       "der Auswerte-Robot die EDI-Datei nicht an"},
  };
  for (const auto& c : cases) {
    ExportLog log = logOf({qso("14:05", "DK2XY", "59011", "JO62RN", "7", c.serial)});
    std::vector<std::string> named;
    for (const std::string& line : findingLines(log, kFullHeader)) {
      if (line.find("Ziffern") != std::string::npos) named.push_back(line);
    }
    EXPECT_EQ(named, *c.finding ? std::vector<std::string>{c.finding} : std::vector<std::string>{})
        << c.serial;
  }
}

// Repeats of stations worked in turn: each names its own station's first
// contact, as written there, whatever repeat came before it.
TEST(CheckTest, EachRepeatNamesItsOwnStationsFirstContact) {
  const struct {
    const char* call;
    int first;  // the serial of the station's first contact; 0: this is it
  } records[] = {{"DK2XY", 0},   {"ok1kpa", 0}, {"dk2xy", 1},  {"OK1KPA/P", 2},
                 {"DK2XY/M", 1}, {"HB9XC", 0},  {"OK1KPA", 2}, {"HB9XC/P", 6}};
  std::vector<std::string> lines, expected;
  for (std::size_t i = 0; i < std::size(records); ++i) {
    const int serial = static_cast<int>(i) + 1;
    lines.push_back(qso("14:0" + std::to_string(i), records[i].call, "59011", "JO62RN", "", serial));
    if (records[i].first == 0) continue;
    auto number = [](int n) { return std::string(n < 10 ? "00" : "0") + std::to_string(n); };
    expected.push_back("QSO " + number(serial) + " " + records[i].call + ": doppelt zu QSO " +
                       number(records[i].first) + " " + records[records[i].first - 1].call +
                       ", im Log nicht markiert: als doppelt mit 0 Punkten geschrieben");
  }
  std::vector<std::string> named;
  for (const std::string& line : findingLines(logOf(lines), kFullHeader)) {
    if (line.find("doppelt") != std::string::npos) named.push_back(line);
  }
  EXPECT_EQ(named, expected);
}

// A repeat that is its first contact's very line (the same record logged
// twice) is named as such; one that differs in a single character is a
// repeat like any other.
TEST(CheckTest, ARepeatedLineIsToldFromARepeatThatDiffersInOneCharacter) {
  const std::string first = qso("14:05", "DK2XY", "59011", "JO62RN", "7", 1);
  const struct {
    std::string line;
    bool same;
  } repeats[] = {
      {first, true},
      {qso("14:06", "DK2XY", "59011", "JO62RN", "7", 1), false},
      {qso("14:05", "DK2XY", "59012", "JO62RN", "7", 1), false},
      {qso("14:05", "DK2XY", "59011", "JO62RO", "7", 1), false},
      {qso("14:05", "DK2XY", "59011", "JO62RN", "8", 1), false},
      {first, true},
  };
  std::vector<std::string> lines = {first, qso("14:07", "OK1KPA", "59020", "JO70FD", "", 2)};
  for (const auto& repeat : repeats) lines.push_back(repeat.line);
  std::vector<std::string> named;
  for (const std::string& line : findingLines(logOf(lines), kFullHeader)) {
    if (line.starts_with("QSO 001 DK2XY: ") && line.find("doppelt") != std::string::npos)
      named.push_back(line);
  }
  ASSERT_EQ(named.size(), std::size(repeats));
  for (std::size_t i = 0; i < std::size(repeats); ++i) {
    EXPECT_EQ(named[i], repeats[i].same
                            ? "QSO 001 DK2XY: dieselbe Zeile wie QSO 001 DK2XY: als doppelt mit 0 "
                              "Punkten geschrieben"
                            : "QSO 001 DK2XY: doppelt zu QSO 001 DK2XY, im Log nicht markiert: als "
                              "doppelt mit 0 Punkten geschrieben")
        << i;
  }
}

// The station file's texts in the EDI header are folded like every text; a
// character without an ASCII form is named with the line it leaves.
TEST(CheckTest, StationTextsWithoutAnAsciiFormAreNamed) {
  ExportLog log = logOf({qso("14:05", "DK2XY", "59011", "JO62RN", "7", 1)}, units::utf8ToCp437("DK0TV▒"));
  log.station.group = units::utf8ToCp437("Ä±α");
  EXPECT_EQ(findingLines(log, kFullHeader),
            (std::vector<std::string>{
                "Kopf: PCall »DK0TV▒«: ohne Entsprechung in 7-Bit-ASCII, weggelassen: »▒« (U+2592)",
                "Kopf: PSect »Ä±α«: ohne Entsprechung in 7-Bit-ASCII, weggelassen: »α« (U+03B1)",
            }));
  HeaderValues section = kFullHeader;
  section["PSect"] = "SO";  // the header file's section stands in the file instead
  EXPECT_EQ(findingLines(log, section).size(), 1u);
}

TEST(CheckTest, UnreadableFieldsAreFindingsNotFailures) {
  // From the top: an empty line, one too short for the columns, a record with an impossible time,
  // and 80 bytes that fill every column with the same non-ASCII code.
  ExportLog log = logOf({"", "garbage", qso("99:99", "", "", "", "", 3), std::string(80, '\xdb')});
  std::vector<std::string> lines = findingLines(log, kFullHeader);
  // Only looks whether a line is present, so further findings on these records do not fail the
  // test.
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  const std::string out = ", nicht in EDI- und ADIF-Datei";
  EXPECT_TRUE(has("Logzeile 1 ohne Rufzeichen: leere Zeile, keine QSO" + out));
  EXPECT_TRUE(has("QSO 003 ohne Rufzeichen: kein Rufzeichen" + out));
  EXPECT_TRUE(has("QSO 003 ohne Rufzeichen: Uhrzeit »99:99« gibt es nicht" + out));
  std::string blocks;  // the call column of code 219, shown as its glyph
  for (int i = 0; i < 17; ++i) blocks += "█";
  EXPECT_TRUE(has("Logzeile 4 " + blocks + ": Datum oder Uhrzeit nicht lesbar" + out));
  // All four records are kept out of the files, so neither count may include one of them.
  EXPECT_EQ(log.writtenCount, 0);
  EXPECT_EQ(log.validCount, 0);
}

// Bytes of the files reach the terminal as the glyphs the logger shows, never
// as controls: an escape sequence in a call or a report does nothing.
TEST(CheckTest, ControlBytesAreShownAsGlyphs) {
  ExportLog log = logOf({qso("14:05", "DL1\x1b[2J", "59011", "JO62RN", "7", 1), qso("14:06", "DL2ABC",
                                                                                    "59\x07"
                                                                                    "011",
                                                                                    "JO62RN", "7", 2)});
  std::vector<std::string> lines = findingLines(log, kFullHeader);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "QSO 001 DL1←[2J: »DL1←[2J« hat nicht die Form eines Rufzeichens, nicht in EDI- und ADIF-Datei");
  EXPECT_EQ(
      lines[1],
      "QSO 002 DL2ABC: empfangener Rapport »59•011« ist kein Rapport mit Nummer: nicht gewertet, 0 Punkte");
  for (const std::string& line : lines) {
    for (char c : line) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << line;
  }
}

// A contact the rig stamped outside the contest's band is named: a robot
// counts it on the contest's band. Within the band, without the rig's
// columns or without a band nothing is said.
TEST(CheckTest, AFrequencyOutsideTheContestsBandIsNamed) {
  const struct {
    long kHz;          // 0: no rig's columns
    const char* band;  // PBand; "" for none
    const char* finding;
  } cases[] = {
      {432200, "144 MHz", "QSO 001 DK2XY: Frequenz 432.200 MHz außerhalb des Kontest-Bands 144 MHz"},
      {28500, "144 MHz", "QSO 001 DK2XY: Frequenz 28.500 MHz außerhalb des Kontest-Bands 144 MHz"},
      {144300, "432 MHz", "QSO 001 DK2XY: Frequenz 144.300 MHz außerhalb des Kontest-Bands 432 MHz"},
      {144300, "144 MHz", ""},
      {1296200, "1,3 GHz", ""},
      {0, "144 MHz", ""},
      {432200, "", ""},
  };
  for (const auto& c : cases) {
    ExportLog log = logOf({test_support::record({.date = "15.06.2024",
                                                 .time = "14:05",
                                                 .call = "DK2XY",
                                                 .sent = "59001",
                                                 .received = "59011",
                                                 .locator = "JO62RN",
                                                 .points = "7",
                                                 .rig = c.kHz > 0 ? contest::rigText(c.kHz, "USB") : ""})});
    HeaderValues header = kFullHeader;
    header["PBand"] = c.band;
    std::vector<std::string> named;
    for (const std::string& line : findingLines(log, header)) {
      if (line.find("Frequenz") != std::string::npos) named.push_back(line);
    }
    EXPECT_EQ(named, *c.finding ? std::vector<std::string>{c.finding} : std::vector<std::string>{})
        << c.kHz << " " << c.band;
  }
}

TEST(CheckTest, CallsignShapes) {
  // A prefix, a suffix or both may surround the call, and a call may begin with a digit, as 9A1CCY
  // does.
  for (const char* good :
       {"DL1ABC", "DL1ABC/P", "OE/DL1ABC", "9A1CCY", "G4ASR", "DL1ABC/MM", "HB9/DJ2AB/P", "DL/DL1ABC/P"}) {
    EXPECT_TRUE(isCallShape(good)) << good;
  }
  // Each slash needs text on both sides, and a call needs letters as well as a digit. Lower case,
  // blanks, bytes beyond ASCII and a part of 15 characters are refused.
  for (const char* bad : {"", "DL", "DLABC", "12345", "DL1ABC/", "/DL1ABC", "DL//DL1ABC", "dl1abc", "DL1 ABC",
                          "DL1ABCDEFGHIJKL", "DK2X\x8e"}) {
    EXPECT_FALSE(isCallShape(bad)) << bad;
  }
}

}  // namespace
}  // namespace exporter
