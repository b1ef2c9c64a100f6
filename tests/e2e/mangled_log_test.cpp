// One contest in the shapes that editors, DOS tools and accidents leave its
// log in, against all three programs through their real entry points: the
// evaluator's report and the exporter's check and EDI file are those of the
// clean log, the logger resumes with the clean log's serial number and score,
// and after one more contact typed into the logger every program counts it.
// A mark between records, and a NUL byte in a call, are read alike by all
// three.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/edi_reader.h"
#include "tests/support/logger_pty.h"
#include "tests/support/record.h"

namespace e2e {

using namespace test_support;  // the shared test support as this folder's own

namespace {

const std::string kTitle = "Tarvik V3.2 - Contest-Logger";

// The clean contest: three contacts of 737 points, all counted in its station file.
std::vector<std::string> cleanRecords(const std::string& secondCall = "DL7XY") {
  auto r = [](std::string call, std::string sent, std::string received, std::string locator,
              std::string points) {
    return test_support::record({.date = "06.06.2026",
                                 .time = "14:30",
                                 .call = std::move(call),
                                 .sent = std::move(sent),
                                 .received = std::move(received),
                                 .locator = std::move(locator),
                                 .points = std::move(points)});
  };
  return {r("OK1KPA", "59001", "59012", "JO70FD", "274"), r(secondCall, "59002", "59013", "JO62RN", "226"),
          r("SP3ABC", "59003", "57004", "JO82KJ", "237")};
}
constexpr int kCleanScore = 274 + 226 + 237;

std::string logOf(const std::vector<std::string>& records, std::string_view lineEnd = "\r\n") {
  std::string text = kTitle + std::string(lineEnd);
  for (const std::string& r : records) text += r + std::string(lineEnd);
  return text;
}

std::string stationFile(int count, int score) {
  return "JO62QM\r\n" + std::to_string(count) + "\r\n" + std::to_string(score) +
         "\r\n \r\n \r\nDL1ABC\r\nB\r\n";
}

struct Case {
  const char* name;
  std::string log;
  std::string station = stationFile(3, kCleanScore);
  // What every program reads: the lines after the title, and of them those
  // without points.
  int records = 3;
  int unassigned = 0;
  bool sameAsClean = true;
  bool nulInCall = false;
};

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::vector<Case> cases() {
  const std::string clean = logOf(cleanRecords());
  const std::vector<std::string> r = cleanRecords();
  return {
      {"Clean", clean},
      {"CtrlZ", clean + "\x1a"},
      {"CtrlZAndLineEnd", clean + "\x1a\r\n"},
      {"OneExtraLineEnd", clean + "\r\n"},
      {"ThreeExtraLineEnds", clean + "\r\n\r\n\r\n"},
      {"CrCrLf", replaced(clean, "\r\n", "\r\r\n")},
      {"ByteOrderMark", "\xEF\xBB\xBF" + clean},
      {"LastLineWithoutItsEnd", clean.substr(0, clean.size() - 2)},
      {"LfOnly", logOf(r, "\n")},
      // The title line cut away: the first line is contact 1 for every
      // program, and the next contact is 004, not 003 again.
      {"NoTitleLine", clean.substr(kTitle.size() + 2)},
      // A log an earlier logger appended to after the mark: the mark's line
      // and the record after it are read, the station file counts them.
      {"MarkBetweenRecords", logOf({r[0], r[1], "\x1a", r[2]}), stationFile(4, kCleanScore), 4, 1, false},
      // A station file that counts nothing: the logger takes every record in
      // and its score from their points, as far as the record reaches.
      {"NulInACall", logOf(cleanRecords(std::string("DL7\0XY", 6))), stationFile(0, 0), 3, 0, false, true},
  };
}

class MangledLogTest : public LoggerTest, public testing::WithParamInterface<Case> {
 protected:
  struct Outputs {
    std::string report;  // the evaluator's, on the console
    std::string check;   // the exporter's, the scratch folder's path taken out
    EdiFile edi;
  };

  // The evaluator and the exporter on contest "juni" in `folder`.
  static Outputs runReaders(const ScratchDir& folder) {
    const std::filesystem::path countries = std::filesystem::path(TARVIK_SOURCE_DIR) / "data" / "laender.dat";
    writeFile(folder / "laender.dat", readFile(countries));
    SpawnOptions evaluate;
    evaluate.argv = {"/bin/sh", "-c", std::string("printf 'juni\\nn' | exec ") + TARVIK_EVALUATOR};
    evaluate.workDir = folder.path().string();
    PipedResult report = runPiped(evaluate);
    EXPECT_EQ(report.status, 0) << report.err;

    SpawnOptions exportIt;
    exportIt.argv = {TARVIK_EXPORTER, "--band", "144", "--contest-name", "Test", "juni"};
    exportIt.workDir = folder.path().string();
    exportIt.env = {{"XDG_CONFIG_HOME", (folder / "config").string()}};
    PipedResult exported = runPiped(exportIt);
    EXPECT_TRUE(exported.status == 0 || exported.status == 2) << exported.err;
    return {report.out, replaced(exported.out, folder.path().string(), "DIR"),
            readEdi(readFile(folder / "juni.edi"))};
  }

  static std::string reportLine(const std::string& report, const std::string& label) {
    std::size_t at = report.find(label);
    if (at == std::string::npos) return "";
    return report.substr(at, report.find('\n', at) - at);
  }
};

TEST_P(MangledLogTest, EveryProgramReadsTheSameContactsAndCountsTheNextOne) {
  const Case& c = GetParam();
  ScratchDir cleanDir{"e2e"};
  writeFile(cleanDir / "juni.dat", stationFile(3, kCleanScore));
  writeFile(cleanDir / "juni.log", logOf(cleanRecords()));
  const Outputs clean = runReaders(cleanDir);
  ASSERT_EQ(clean.edi.records.size(), 3u);

  writeFile(dir / "juni.dat", c.station);
  writeFile(dir / "juni.log", c.log);
  const Outputs before = runReaders(dir);
  const std::string scored = std::to_string(c.records - c.unassigned);
  if (c.sameAsClean) {
    EXPECT_EQ(before.report, clean.report);
    EXPECT_EQ(before.check, clean.check);
  } else {
    EXPECT_EQ(
        reportLine(before.report, "   Gesamtpunkte"),
        "   Gesamtpunkte         : " + std::to_string(kCleanScore) + " in " + scored + " gewerteten QSOs");
    EXPECT_EQ(
        reportLine(before.report, "                          ("),
        "                          (" + std::to_string(c.unassigned) + " laufende Nummer(n) nicht vergeben)");
    // The exporter sums the points column as the evaluator does.
    EXPECT_NE(before.check.find("der Auswerter zählt " + std::to_string(kCleanScore) + ")\n"),
              std::string::npos)
        << before.check;
  }
  if (c.nulInCall) {
    // The call goes on behind the byte (the check shows it as a blank), and
    // its sent report stands where it belongs; such a call is no callsign.
    EXPECT_NE(before.check.find("QSO 002 DL7 XY: "), std::string::npos) << before.check;
  } else {
    // The contact behind a mark is exported as the clean one.
    EXPECT_EQ(reportLine(before.check, "Gewertet: "), reportLine(clean.check, "Gewertet: ")) << before.check;
    EXPECT_EQ(before.edi.records, clean.edi.records);
    EXPECT_EQ(before.edi.value("CToSc"), clean.edi.value("CToSc"));
  }

  // The logger resumes where the log ends and goes on with the next serial.
  start({"juni"});
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  ASSERT_NO_FATAL_FAILURE(answerSettings());
  ASSERT_NO_FATAL_FAILURE(waitForForm());
  EXPECT_EQ(pty->textAt(8, 22, 21), "Laufende Nummer : 00" + std::to_string(c.records + 1));
  const std::string score = "Punkte bisher : " + std::to_string(kCleanScore);
  EXPECT_EQ(pty->textAt(41, 22, static_cast<int>(score.size()) + 1), score + " ");
  const int serial = c.records + 1;
  ASSERT_NO_FATAL_FAILURE(typeContact({"g4new", "G4NEW", "59", "59021", "io91wm", "IO91WM"}, serial));
  const int points = std::stoi(pty->textAt(27, kLocatorRow + 1, 6));
  ASSERT_GT(points, 0);
  ASSERT_NO_FATAL_FAILURE(commit(serial + 1));
  const std::string newScore = "Punkte bisher : " + std::to_string(kCleanScore + points);
  EXPECT_EQ(pty->textAt(41, 22, static_cast<int>(newScore.size()) + 1), newScore + " ");
  pty->write(keys::kAltF10);
  ASSERT_EQ(pty->waitExit(), 0);

  // Every program counts the new contact.
  const Outputs after = runReaders(dir);
  const int total = kCleanScore + points;
  EXPECT_EQ(reportLine(after.report, "   Gesamtpunkte"),
            "   Gesamtpunkte         : " + std::to_string(total) + " in " +
                std::to_string(c.records - c.unassigned + 1) + " gewerteten QSOs")
      << after.report;
  EXPECT_EQ(
      reportLine(after.report, "                          ("),
      "                          (" + std::to_string(c.unassigned) + " laufende Nummer(n) nicht vergeben)");
  ASSERT_EQ(after.edi.records.size(), before.edi.records.size() + 1);
  // The new record stands in its own line, every column where it belongs.
  EXPECT_EQ(after.edi.records.back()[2], "G4NEW");
  EXPECT_EQ(after.edi.records.back()[9], "IO91WM");
  EXPECT_TRUE(std::regex_match(after.edi.records.back()[0], std::regex("[0-9]{6}")))
      << after.edi.records.back()[0];
  // The claim grows by the contact's points by the robots' rule.
  EXPECT_EQ(after.edi.value("CToSc"),
            std::to_string(std::stol(before.edi.value("CToSc")) + region1Points("JO62QM", "IO91WM")));
  EXPECT_EQ(readFile(dir / "juni.dat").substr(0, 8 + std::to_string(serial).size()),
            "JO62QM\r\n" + std::to_string(serial));
}

INSTANTIATE_TEST_SUITE_P(Logs, MangledLogTest, testing::ValuesIn(cases()), caseName<Case>);

}  // namespace
}  // namespace e2e
