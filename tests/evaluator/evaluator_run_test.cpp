// The built evaluator run through pipes, as a script runs it: the report on
// standard output and on a file printer compared byte for byte with golden
// files (UPDATE_GOLDEN=1 rewrites them), and the failures with their status
// and German message.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "evaluator_fixture.h"
#include "tests/support/cups_daemon.h"
#include "tests/support/golden.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vterm_pty.h"
#include "units/text/cp437.h"

namespace evaluator {
namespace {

using test_support::readFile;
using test_support::writeFile;
using testing::crlfLines;
using testing::record;

using EvaluatorRunTest = testing::EvaluatorRun;
using testing::Outcome;
using testing::smallContest;

const std::string kPrompts = "\n\nName der Datei (ohne .EXT) : \nAusgabe auf Drucker? (j/N) \n";

TEST_F(EvaluatorRunTest, ReportOnTheConsole) {
  writeContest(smallContest());
  Outcome r = run("juni\nn");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  expectBytes("console_report.txt", r.out);
  EXPECT_EQ(printed(), "");
}

TEST_F(EvaluatorRunTest, PrinterNotOnLineGivesTheConsole) {
  writeContest(smallContest());
  Outcome r = run("juni\nj", {{"TARVIK_PRINTER_STATUS", "0x10"}});
  EXPECT_EQ(r.status, 0) << r.err;
  expectBytes("console_report.txt", r.out);
  EXPECT_EQ(printed(), "");
}

// Asked to print while the CUPS server does not answer: the reason is said
// once, before the report, which comes on the screen.
TEST_F(EvaluatorRunTest, AServerThatDoesNotAnswerIsSaidBeforeTheReport) {
  for (const char* tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin"})
    if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " missing (Debian package cups)";
  writeContest(smallContest());
  test_support::CupsDaemon server(dir);
  ASSERT_TRUE(server.start()) << server.log();
  ASSERT_EQ(server.tool("lpadmin", {"-p", "TEXT", "-E", "-v", "socket://127.0.0.1:9"}), 0) << server.log();
  ASSERT_EQ(kill(server.pid(), SIGSTOP), 0);
  test_support::Env settings = server.env();
  settings.emplace_back("TARVIK_PRINTER", "cups:TEXT");
  Outcome r = run("juni\nj", settings);
  kill(server.pid(), SIGCONT);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string reason = "Drucker nicht bereit: der CUPS-Server antwortet nicht\n";
  const std::size_t said = r.out.find(reason);
  ASSERT_NE(said, std::string::npos) << r.out;
  EXPECT_EQ(said, r.out.rfind(reason)) << r.out;
  EXPECT_LT(said, r.out.find("Gesamtpunkte")) << r.out;
}

TEST_F(EvaluatorRunTest, ListingAndReportOnThePrinter) {
  writeContest(smallContest(), "GRUPPE-A");
  Outcome r = run("Juni\r\nJ");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kPrompts);
  expectBytes("printer_contest.prn", printed());
}

TEST_F(EvaluatorRunTest, EmptyLog) {
  writeContest({});
  EXPECT_EQ(run("juni\nj").status, 0);
  expectBytes("printer_empty.prn", printed());
}

TEST_F(EvaluatorRunTest, FiftyLinesFillOnePageAndTotalOneHundredThousand) {
  writeContest(std::vector<std::string>(50, record("DL1ABC", "JO62QM", 2000)));
  EXPECT_EQ(run("juni\nj").status, 0);
  expectBytes("printer_50_lines.prn", printed());
}

TEST_F(EvaluatorRunTest, FiftyOneLinesCarryNineThousandNineHundredNinetyNine) {
  std::vector<std::string> records(49, record("OK1KPA", "JO70FD", 200));
  records.push_back(record("OK1KPA", "JO70FD", 199));  // 9999 after line 50
  records.push_back(record("SP3XYZ", "JO82KJ", 1));
  writeContest(records);
  EXPECT_EQ(run("juni\nj").status, 0);
  expectBytes("printer_51_lines.prn", printed());
}

// The log's own shapes are in tests/e2e/mangled_log_test.cpp, for all three
// programs alike.
TEST_F(EvaluatorRunTest, ACountryFileWithItsEndMarkReportsAsWithout) {
  writeContest(smallContest());
  const std::string plain = run("juni\nn").out;
  writeFile(dir / "laender.dat", readFile(dir / "laender.dat") + "\x1a");
  Outcome r = run("juni\nn");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, plain);
  EXPECT_NE(r.out.find("(2 laufende Nummer(n) nicht vergeben)"), std::string::npos) << r.out;
}

// A country file of a Linux editor (UTF-8, LF) whose countries need two
// records each: every country is listed once, where its first record stands.
TEST_F(EvaluatorRunTest, CountryOfSeveralRecordsCountsOnceInAUtf8File) {
  writeFile(dir / "laender.dat",
            "Deutschland\n2\nDK DL \n\xC3\x96sterreich\n2\nOE \nTschechien\n2\nOK \nDeutschland\n3\nY21 "
            "\nTschechien\n2\nOL \n");
  writeContest({record("DL1ABC", "JO62RN", 7), record("OK1KPA", "JO70FD", 274, false, 2),
                record("Y21ABC", "JO62PL", 8, false, 3), record("OL5Z", "JO70AA", 300, false, 4),
                record("OE3XMA", "JN88EF", 522, false, 5)});
  Outcome r = run("juni\nn");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string tail =
      "  Erreichte Länder: \n    Deutschland, Österreich, Tschechien \n   Anzahl der Länder: 3\n\n";
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
}

// The country lines between their heading and the count (UTF-8), without line ends.
std::vector<std::string> countryLines(const std::string& report, const std::string& lineEnd) {
  const std::string head = "  Erreichte Länder: " + lineEnd;
  const std::string tail = "   Anzahl der Länder: ";
  std::size_t at = report.find(head);
  const std::size_t end = report.find(tail);
  std::vector<std::string> lines;
  if (at == std::string::npos || end == std::string::npos) return lines;
  for (at += head.size(); at < end;) {
    std::size_t next = report.find(lineEnd, at);
    lines.push_back(report.substr(at, next - at));
    at = next + lineEnd.size();
  }
  return lines;
}

// Long country names take fewer than four to a line, so that no line runs past
// the screen's 80 columns or the sheet's 83; every name stands once, in the
// file's order, and a line is ended early only where the next name would not fit.
TEST_F(EvaluatorRunTest, CountryLinesKeepToTheWidthWithLongNames) {
  const std::vector<std::size_t> lengths = {38, 12, 38, 38, 5, 6, 7, 8, 30, 31, 38, 2};
  std::vector<std::string> countryFile, names, records;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    const std::string prefix = std::string("A") + static_cast<char>('A' + i);
    names.push_back(std::string(1, static_cast<char>('K' + i)) + std::string(lengths[i] - 1, 'x'));
    countryFile.insert(countryFile.end(), {names.back(), "2", prefix + " "});
    records.push_back(record(prefix + "1X", "JO62RN", 7, false, static_cast<int>(i) + 1));
  }
  writeFile(dir / "laender.dat", crlfLines(countryFile));
  writeContest(records);
  struct Case {
    const char* answer;
    std::size_t width;
    std::string lineEnd;
  };
  for (const Case& c : {Case{"n", 80, "\n"}, Case{"j", 83, "\r\n"}}) {
    SCOPED_TRACE(c.answer);
    Outcome r = run(std::string("juni\n") + c.answer);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string report = *c.answer == 'j' ? units::cp437ToUtf8(printed()) : r.out;
    const std::vector<std::string> lines = countryLines(report, c.lineEnd);
    ASSERT_FALSE(lines.empty()) << r.out;
    std::vector<std::string> listed;
    std::vector<std::size_t> perLine;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), c.width) << line;
      ASSERT_TRUE(line.starts_with("    ") && line.ends_with(" ")) << line;
      std::string rest = line.substr(4, line.size() - 5);
      perLine.push_back(0);
      for (std::size_t at = 0;; ++perLine.back()) {
        std::size_t comma = rest.find(", ", at);
        listed.push_back(rest.substr(at, comma - at));
        if (comma == std::string::npos) break;
        at = comma + 2;
      }
      ++perLine.back();
    }
    EXPECT_EQ(listed, names);
    std::size_t first = 0;
    for (std::size_t i = 0; i < lines.size(); first += perLine[i++]) {
      EXPECT_LE(perLine[i], 4U) << lines[i];
      if (perLine[i] < 4 && i + 1 < lines.size()) {
        EXPECT_GT(lines[i].size() + 2 + names[first + perLine[i]].size(), c.width) << lines[i];
      }
    }
    EXPECT_NE(report.find("Anzahl der Länder: 12"), std::string::npos) << report;
  }
}

// Duplicates logged before any locator was typed in the run end early, their
// mark where the locator would stand: it is no big square and no points.
TEST_F(EvaluatorRunTest, TheMarkOfADuplicateWithoutLocatorIsNoBigSquare) {
  using test_support::recordWithEmptyFields;
  writeContest(
      {record("DK2XY", "JO62RN", 7),
       recordWithEmptyFields(
           {.date = "15.06.2024", .call = "DK2XY", .sent = "59002", .locator = "", .duplicate = true}),
       recordWithEmptyFields({.date = "15.06.2024",
                              .call = "DK2XY",
                              .sent = "",
                              .received = "",
                              .locator = "",
                              .duplicate = true}),
       record("OK1KPA", "JO70FD", 274, false, 4)});
  Outcome r = run("juni\nj");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string report = units::cp437ToUtf8(printed());
  EXPECT_NE(report.find("Erreichte Großfelder: \r\n     JO62 1x, JO70 1x\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Anzahl der Großfelder: 2\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Gesamtpunkte         : 281 in 2 gewerteten QSOs"), std::string::npos) << report;
  EXPECT_NE(report.find("(2 laufende Nummer(n) nicht vergeben)"), std::string::npos) << report;
}

TEST_F(EvaluatorRunTest, NameInAFolderOfOtherCase) {
  std::filesystem::create_directory(dir / "Kontest");
  writeContest(smallContest());
  std::filesystem::rename(dir / "juni.dat", dir / "Kontest" / "juni.dat");
  std::filesystem::rename(dir / "juni.log", dir / "Kontest" / "Juni.Log");
  Outcome r = run("kontest/juni\nn");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Datei: KONTEST/JUNI\n"), std::string::npos);
  EXPECT_NE(r.out.find("Gesamtpunkte         : 3266 in 10 gewerteten QSOs"), std::string::npos) << r.out;
}

// The name is taken as its bytes, every character kept: UTF-8, or from a
// script in Latin-1 its Latin-1 letters; a name that would lose a character,
// or is longer than a contest name may be, is refused, never cut. The files
// are the logger's: "märz" in UTF-8, a name of 40 characters with its whole
// extensions.
TEST_F(EvaluatorRunTest, TheNameIsTakenAsItsBytes) {
  const std::string forty(40, 'k');
  test_support::writeContest(dir.path(), "m\xC3\xA4rz",
                             {.ownLocator = "JO62QM", .ownCall = "DK0TV", .group = "B"}, smallContest());
  test_support::writeContest(dir.path(), forty, {.ownLocator = "JO62QM", .ownCall = "DK0TV", .group = "B"},
                             smallContest());
  const struct {
    std::string input;
    int status;
    std::string said;  // in the report, or in the message
  } cases[] = {
      {"m\xC3\xA4rz\nn", 0, "Datei: M\xC3\x84RZ\n"},
      {"m\xE4rz\nn", 0, "Datei: M\xC3\x84RZ\n"},
      {forty + "\nn", 0, "Datei: " + std::string(40, 'K') + "\n"},
      {"m\x85rz\nn", 1, "evaluator: Der Name »m?rz« hat Zeichen, die Codepage 437 nicht kennt"},
      {forty + "k\nn", 1, "evaluator: Der Name »" + forty + "k« ist zu lang"},
  };
  for (const auto& c : cases) {
    Outcome r = run(c.input);
    EXPECT_EQ(r.status, c.status) << c.input << r.err;
    EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.said), std::string::npos) << c.input << r.out << r.err;
    if (c.status == 0) {
      EXPECT_NE(r.out.find("Gesamtpunkte         : 3266 in 10 gewerteten QSOs"), std::string::npos) << r.out;
    }
  }
}

TEST_F(EvaluatorRunTest, MissingFilesEndWithStatusOneAndAGermanMessage) {
  struct Case {
    const char* missing;
    const char* output;  // what was written before the failure
    const char* message;
  };
  const Case cases[] = {
      {"laender.dat", "\n\nName der Datei (ohne .EXT) : \n",
       "evaluator: Die Datei »laender.dat« konnte nicht geöffnet werden: Datei oder Verzeichnis nicht "
       "gefunden\nEine laender.dat liegt den Quellen bei (data/laender.dat) und wird mitinstalliert "
       "(" TARVIK_INSTALL_DATADIR "/laender.dat): eine davon in den aktuellen Ordner kopieren.\n"},
      {"juni.dat", "\n\nName der Datei (ohne .EXT) : \n",
       "evaluator: Die Datei »JUNI.DAT« konnte nicht geöffnet werden: Datei oder Verzeichnis nicht "
       "gefunden\n"},
      {"juni.log", "\n\nName der Datei (ohne .EXT) : \nAusgabe auf Drucker? (j/N) ",
       "evaluator: Die Datei »JUNI.LOG« konnte nicht geöffnet werden: Datei oder Verzeichnis nicht "
       "gefunden\n"},
  };
  for (const Case& c : cases) {
    writeContest(smallContest());
    std::filesystem::rename(dir / c.missing, dir / "away");
    Outcome r = run("juni\nn");
    EXPECT_EQ(r.status, 1) << c.missing;
    EXPECT_EQ(r.out, c.output) << c.missing;
    EXPECT_EQ(r.err, c.message) << c.missing;
    std::filesystem::rename(dir / "away", dir / c.missing);
  }
}

// A FIFO or a device in place of a file would block the open or never end; it
// is refused at once with status 1.
TEST_F(EvaluatorRunTest, OnlyRegularFilesAreRead) {
  for (const char* name : {"juni.log", "juni.dat", "laender.dat"}) {
    SCOPED_TRACE(name);
    writeContest(smallContest());
    std::filesystem::rename(dir / name, dir / "away");
    ASSERT_EQ(::mkfifo((dir / name).c_str(), 0644), 0);
    Outcome r = run("juni\nn");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("konnte nicht geöffnet werden: Keine gewöhnliche Datei"), std::string::npos)
        << r.err;
    std::filesystem::remove(dir / name);
    std::filesystem::rename(dir / "away", dir / name);
  }
}

// Line ends converted twice and a UTF-8 byte order mark in front of the
// station and country files, as editors leave them, read like the files
// without them (the log's in tests/e2e/mangled_log_test.cpp).
TEST_F(EvaluatorRunTest, DoubleCarriageReturnsAndByteOrderMarksChangeNothing) {
  writeContest(smallContest());
  const Outcome plain = run("juni\nn");
  ASSERT_EQ(plain.status, 0) << plain.err;
  for (const char* name : {"juni.dat", "laender.dat"}) {
    std::string bytes = readFile(dir / name);
    for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 3))
      bytes.insert(at, "\r");
    writeFile(dir / name, "\xEF\xBB\xBF" + bytes);
  }
  const Outcome converted = run("juni\nn");
  EXPECT_EQ(converted.status, 0) << converted.err;
  EXPECT_EQ(converted.out, plain.out);
}

}  // namespace
}  // namespace evaluator
