// A contest typed into the real logger, then the exporter and the evaluator on
// its files: the EDI file's totals are the logger's score and the contacts it
// scored, and its big squares and countries those of the evaluator's report;
// the total the exporter prints beside them is the evaluator's; the map
// written beside them is well-formed XML.
#include <gtest/gtest.h>

#include <regex>

#include "tests/support/edi_reader.h"
#include "tests/support/logger_pty.h"
#include "tests/support/map_render.h"

namespace e2e {

using namespace test_support;  // the shared test support as this folder's own
namespace {

class ExporterContestTest : public LoggerTest {
 protected:
  // The number after `label` in `text`; -1 when it is not there.
  static long numberAfter(const std::string& text, const std::string& label) {
    std::size_t at = text.find(label);
    if (at == std::string::npos) return -1;
    return std::stol(text.substr(at + label.size()));
  }
};

TEST_F(ExporterContestTest, TheExportedTotalsAreTheLoggersAndTheEvaluators) {
  ASSERT_NO_FATAL_FAILURE(startAtForm());
  const Contact contacts[] = {
      {"dl1aaa", "DL1AAA", "59", "59001", "jo62qn", "JO62QN"},
      {"ok1bbb", "OK1BBB", "599", "599002", "jo70fd", "JO70FD"},
      {"sp1ccc", "SP1CCC", "59", "59003", "jo82kj", "JO82KJ"},
      {"dl1aaa/p", "DL1AAA/P", "59", "59004", "jo62qn", "JO62QN"},  // a duplicate
      {"g4ddd", "G4DDD", "59", "59005", "io91wm", "IO91WM"},
      {"oe1eee", "OE1EEE", "59", "59006", "jo62qm", "JO62QM"},  // the own subsquare: 1 point
      {"dk2hhh", "DK2HHH", "57", "57007", "jn58td", "JN58TD"},
  };
  for (int i = 0; i < 7; ++i) {
    ASSERT_NO_FATAL_FAILURE(typeContact(contacts[i], i + 1));
    ASSERT_NO_FATAL_FAILURE(commit(i + 2));
  }
  std::string score = pty->textAt(57, 22, 8);
  pty->write(keys::kAltF10);
  ASSERT_EQ(pty->waitExit(), 0);
  long loggerScore = std::stol(score);
  ASSERT_GT(loggerScore, 0);

  PipedResult report = evaluateContest(std::filesystem::path(TARVIK_SOURCE_DIR) / "data" / "laender.dat");
  ASSERT_EQ(report.status, 0) << report.err;
  long evaluatorTotal = numberAfter(report.out, "Gesamtpunkte         : ");
  long evaluatorSquares = numberAfter(report.out, "Anzahl der Großfelder: ");
  long evaluatorCountries = numberAfter(report.out, "Anzahl der Länder: ");

  SpawnOptions exportIt;
  exportIt.argv = {TARVIK_EXPORTER, "--band", "144", "--contest-name", "Test", "juni"};
  exportIt.workDir = dir.path().string();
  exportIt.env = {{"XDG_CONFIG_HOME", (dir / "config").string()}};
  PipedResult exported = runPiped(exportIt);
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_NE(exported.out.find("QSO 006 OE1EEE: QSO im eigenen Großfeld mit 1 Punkt gewertet\n"),
            std::string::npos)
      << exported.out;
  // The claim is the Region 1 robots' re-score of the same contacts, the
  // logger's and the evaluator's totals stand beside it.
  long robotScore = 0;
  for (int i = 0; i < 7; ++i) {
    if (i != 3) robotScore += region1Points("JO62QM", contacts[i].locatorShown);
  }
  EXPECT_NE(exported.out.find("Gewertet nach »r1«: 6 QSOs mit " + std::to_string(robotScore) +
                              " Punkten (nach der Regel des Loggers 6 QSOs mit " +
                              std::to_string(loggerScore) + " Punkten, ohne Doppelte; der Auswerter zählt " +
                              std::to_string(evaluatorTotal) + ")\n"),
            std::string::npos)
      << exported.out << report.out;

  test_support::EdiFile edi = test_support::readEdi(readFile(dir / "juni.edi"));
  EXPECT_EQ(edi.faults, std::vector<std::string>{});
  ASSERT_EQ(edi.records.size(), 7u);
  EXPECT_EQ(edi.value("CToSc"), std::to_string(robotScore));
  EXPECT_EQ(edi.value("CQSOP"), std::to_string(robotScore));
  EXPECT_EQ(edi.value("CQSOs"), "6;1");
  EXPECT_EQ(edi.value("CWWLs"), std::to_string(evaluatorSquares) + ";0;0");
  EXPECT_EQ(edi.value("CDXCs"), std::to_string(evaluatorCountries) + ";0;0");
  EXPECT_EQ(edi.value("PCall"), "DL1ABC");
  EXPECT_EQ(edi.value("PSect"), "b");
  // The duplicate is marked and scores nothing; its points are what the
  // evaluator counts on top of the logger's score.
  EXPECT_EQ(edi.records[3][14], "D");
  EXPECT_EQ(edi.records[3][10], "0");
  EXPECT_EQ(evaluatorTotal, loggerScore + 5);
  EXPECT_EQ(edi.records[1][3] + ";" + edi.records[1][4] + ";" + edi.records[1][5], "2;599;002");
  EXPECT_EQ(edi.value("CODXC").rfind("G4DDD;IO91WM;", 0), 0u) << edi.value("CODXC");

  // The map beside them: well-formed, every contact but the duplicate drawn.
  EXPECT_NE(exported.out.find("Geschrieben: juni.edi, juni.adi, juni.svg\n"), std::string::npos)
      << exported.out;
  ASSERT_TRUE(std::filesystem::exists(dir / "juni.svg"));
  std::string svg = readFile(dir / "juni.svg");
  std::string messages;
  EXPECT_TRUE(test_support::wellFormedXml(svg, &messages)) << messages;
  EXPECT_EQ(test_support::dotsIn(svg), 6u);
  EXPECT_EQ(exported.out.find("Karte:"), std::string::npos) << exported.out;
}

}  // namespace
}  // namespace e2e
