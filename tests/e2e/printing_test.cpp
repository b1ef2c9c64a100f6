// Printing through a real CUPS server of the test's own (tests/e2e/cups_server.h):
// the evaluator's listing on the PDF printer, read back with poppler's
// pdftotext as an independent reader, on A4 and on Letter; and the real logger
// on a pty while its queue is deleted, rejects jobs or its server stops
// answering: the contest goes on, nothing waits for the printer and nothing
// is printed twice. And both programs on a printer that takes nothing (a
// FIFO whose reader never reads): every way of ending ends them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/cups_server.h"
#include "tests/support/contest_writer.h"
#include "tests/support/logger_pty.h"
#include "tests/support/stalled_fifo.h"

namespace e2e {

using namespace test_support;  // the shared test support as this folder's own
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The lines of a listing page that print something.
std::vector<std::string> printingLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find_first_not_of(" \r\n") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

std::string run(const std::vector<std::string>& argv);

// One printed sheet as pdftotext reads it with the boxes of its words: the
// text filter embeds its font without a table from glyphs back to
// characters, so the words come out as glyph codes, but their places are
// the printed ones.
struct Sheet {
  int pages = 0;
  double width = 0, height = 0;
  std::vector<std::pair<double, double>> words;  // each word's top and right end, in points
  double left = 1e9, bottom = 0;

  // Words whose tops lie within a few points of each other stand on one
  // line (the lines are 72/7 points apart): each line's top and right end.
  std::vector<std::pair<double, double>> lines() const {
    std::vector<std::pair<double, double>> sorted = words, out;
    std::sort(sorted.begin(), sorted.end());
    for (const auto& [top, end] : sorted) {
      if (out.empty() || top - out.back().first > 4)
        out.emplace_back(top, end);
      else
        out.back().second = std::max(out.back().second, end);
    }
    return out;
  }
};

double attribute(const std::string& tag, const std::string& name) {
  const std::size_t at = tag.find(name + "=\"");
  return at == std::string::npos ? -1 : std::stod(tag.substr(at + name.size() + 2));
}

Sheet readSheet(const fs::path& pdf) {
  Sheet sheet;
  std::istringstream in(run({"/usr/bin/pdftotext", "-bbox", pdf.string(), "-"}));
  for (std::string line; std::getline(in, line);) {
    if (line.find("<page ") != std::string::npos) {
      ++sheet.pages;
      sheet.width = attribute(line, "width");
      sheet.height = attribute(line, "height");
    } else if (line.find("<word ") != std::string::npos) {
      sheet.words.emplace_back(attribute(line, "yMin"), attribute(line, "xMax"));
      sheet.left = std::min(sheet.left, attribute(line, "xMin"));
      sheet.bottom = std::max(sheet.bottom, attribute(line, "yMax"));
    }
  }
  return sheet;
}

// The sheet as a grey image, for comparing two sheets.
std::string pageImage(const fs::path& pdf) {
  return run({"/usr/bin/pdftoppm", "-gray", "-r", "72", "-singlefile", pdf.string()});
}

std::string run(const std::vector<std::string>& argv) {
  SpawnOptions options;
  options.argv = argv;
  PipedResult result = runPiped(options, 20s);
  EXPECT_EQ(result.status, 0) << argv[0] << ": " << result.err;
  return result.out;
}

// A contest of 120 contacts, every third a duplicate and one of the full 80
// columns, with the highest points the listing shows.
void writeContest(const ScratchDir& dir) {
  writeFile(dir / "juni.dat",
            test_support::stationFile({.ownLocator = "JO62QM", .ownCall = "DL1ABC/P", .group = "B"}, 120));
  std::string log = contest::kTitleLine + "\r\n";
  for (int i = 1; i <= 120; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "15.06.2024  %02d:%02d   %-17s59%03d   59%03d   JO62RN  %6d",
                  10 + i / 60, i % 60, ("DL" + std::to_string(i) + "ABC/P").c_str(), i, i, 1000 + 7 * i);
    std::string record = line;
    if (i % 3 == 0) record += "   *";
    if (i == 77) record.resize(80, '9');
    log += record + "\r\n";
  }
  writeFile(dir / "juni.log", log);
  writeFile(dir / "laender.dat", readFile(fs::path(TARVIK_SOURCE_DIR) / "data" / "laender.dat"));
}

// The evaluator run in `dir` on printer `printer`, answering "juni" and "j".
void evaluate(const ScratchDir& dir, const std::string& printer, const Env& env = {}) {
  Env all = env;
  all.emplace_back("TARVIK_PRINTER", printer);
  SpawnOptions options;
  options.argv = {"/bin/sh", "-c", "printf 'juni\\nj' | exec \"$0\"", TARVIK_EVALUATOR};
  options.workDir = dir.path().string();
  options.env = all;
  PipedResult result = runPiped(options, 30s);
  EXPECT_EQ(result.status, 0) << result.err;
}

class ListingOnPaper : public testing::TestWithParam<const char*> {};

// Each sheet holds one listing page, header to subtotal, and each of its
// lines is one line on the paper.
TEST_P(ListingOnPaper, EverySheetHoldsOneListingPageLineForLine) {
  if (auto reason = CupsServer::missing()) GTEST_SKIP() << *reason;
  ScratchDir dir;
  writeContest(dir);
  CupsServer server(dir);
  ASSERT_TRUE(server.start()) << server.log();
  ASSERT_EQ(server.addPdfQueue("PDF", GetParam()), 0) << server.log();

  // The raw stream, for the lines each page must hold.
  evaluate(dir, "file:" + (dir / "listing.prn").string());
  std::string raw = readFile(dir / "listing.prn");
  ASSERT_TRUE(raw.starts_with("\x1bl\f"));
  raw.erase(0, 3);
  // The listing's pages each end in a form feed, and so does the report.
  std::vector<std::vector<std::string>> pages;  // the lines of each page
  for (std::size_t at = 0, end; (end = raw.find('\f', at)) != std::string::npos; at = end + 1)
    pages.push_back(printingLines(raw.substr(at, end - at)));
  ASSERT_EQ(pages.size(), 4u);  // 50, 50 and 20 contacts, and the report

  evaluate(dir, "cups:PDF", server.env());
  ASSERT_TRUE(server.waitForPdfs(pages.size())) << server.log();
  const std::vector<fs::path> pdfs = server.pdfs();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE("sheet " + std::to_string(i + 1));
    const std::string info = run({"/usr/bin/pdfinfo", pdfs[i].string()});
    EXPECT_NE(info.find(std::string(GetParam()) == "A4" ? "(A4)" : "(letter)"), std::string::npos) << info;
    const Sheet sheet = readSheet(pdfs[i]);
    EXPECT_EQ(sheet.pages, 1);
    // Each line of the listing page is one line on the sheet, inside it.
    const auto lines = sheet.lines();
    EXPECT_EQ(lines.size(), pages[i].size());
    for (const auto& [top, end] : lines) EXPECT_LT(end, sheet.width - 17) << "line at " << top;
    EXPECT_GT(sheet.left, 17);
    EXPECT_LT(sheet.bottom, sheet.height - 17);
  }
}

INSTANTIATE_TEST_SUITE_P(Paper, ListingOnPaper, testing::Values("A4", "Letter"));

// A printer whose area leaves 54 points free at the top and bottom of
// Letter (the PDF printer's driver with that area), beside one whose area is
// the whole sheet: on the smaller area the text begins lower, by about the
// 18 points more margin, and the lines come closer than 7 per inch, so that
// 70 fit between the margins.
TEST(ListingOnASmallerArea, TheMarginsAndTheLinesFollowIt) {
  if (auto reason = CupsServer::missing()) GTEST_SKIP() << *reason;
  ScratchDir dir;
  writeContest(dir);
  std::string driver = readFile(CupsServer::kPdfDriver);
  const std::string area = "*ImageableArea Letter/US Letter: \"0 0 612 792\"";
  const std::size_t at = driver.find(area);
  ASSERT_NE(at, std::string::npos);
  driver.replace(at, area.size(), "*ImageableArea Letter/US Letter: \"18 54 594 738\"");
  writeFile(dir / "klein.ppd", driver);
  CupsServer server(dir);
  ASSERT_TRUE(server.start()) << server.log();
  ASSERT_EQ(server.addPdfQueue("GANZ", "Letter"), 0) << server.log();
  ASSERT_EQ(server.addPdfQueue("KLEIN", "Letter", (dir / "klein.ppd").string()), 0) << server.log();
  evaluate(dir, "cups:GANZ", server.env());
  ASSERT_TRUE(server.waitForPdfs(4)) << server.log();
  evaluate(dir, "cups:KLEIN", server.env());
  ASSERT_TRUE(server.waitForPdfs(8)) << server.log();
  const std::vector<fs::path> pdfs = server.pdfs();
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("sheet " + std::to_string(i + 1));
    const Sheet whole = readSheet(pdfs[i]), small = readSheet(pdfs[i + 4]);
    ASSERT_EQ(small.pages, 1);
    const auto lines = small.lines();
    ASSERT_EQ(lines.size(), whole.lines().size());
    EXPECT_GT(lines.front().first, whole.lines().front().first + 10);
    EXPECT_LE(small.bottom, 792 - 54);
    // The usual distance of two lines that follow each other.
    std::vector<double> steps;
    for (std::size_t j = 1; j < lines.size(); ++j) steps.push_back(lines[j].first - lines[j - 1].first);
    std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() / 2), steps.end());
    const double pitch = steps[steps.size() / 2];
    EXPECT_LT(pitch, 72.0 / 7 - 0.2);
    EXPECT_LE(70 * pitch, 792 - 2 * 54 + 6) << pitch;
  }
}

// A queue that cannot print: the evaluator says why in German and writes the
// report on the screen instead.
TEST(EvaluatorPrinting, APausedQueueIsSaidAndTheReportComesOnTheScreen) {
  if (auto reason = CupsServer::missing()) GTEST_SKIP() << *reason;
  ScratchDir dir;
  writeContest(dir);
  CupsServer server(dir);
  ASSERT_TRUE(server.start()) << server.log();
  ASSERT_EQ(server.addPdfQueue("PDF", "A4"), 0) << server.log();
  ASSERT_EQ(server.tool("cupsdisable", {"PDF"}), 0) << server.log();
  Env env = server.env();
  env.emplace_back("TARVIK_PRINTER", "cups:PDF");
  SpawnOptions options;
  options.argv = {"/bin/sh", "-c", "printf 'juni\\nj' | exec \"$0\"", TARVIK_EVALUATOR};
  options.workDir = dir.path().string();
  options.env = env;
  const PipedResult result = runPiped(options, 30s);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Drucker nicht bereit: die Warteschlange \u00bbPDF\u00ab ist angehalten\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("Gesamtpunkte"), std::string::npos) << result.out;
  EXPECT_TRUE(server.pdfs().empty());
}

// Asked to print while the server does not answer, on a terminal: the reason
// stands above the report, where the clearing for the report left it.
TEST(EvaluatorPrinting, AStoppedServerIsSaidAboveTheReportOnTheTerminal) {
  for (const char* tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin"})
    if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " missing (Debian package cups)";
  ScratchDir dir;
  writeContest(dir);
  test_support::CupsDaemon server(dir);
  ASSERT_TRUE(server.start()) << server.log();
  ASSERT_EQ(server.tool("lpadmin", {"-p", "TEXT", "-E", "-v", "socket://127.0.0.1:9"}), 0) << server.log();
  ASSERT_EQ(kill(server.pid(), SIGSTOP), 0);
  SpawnOptions options;
  options.argv = {TARVIK_EVALUATOR};
  options.workDir = dir.path().string();
  options.env = server.env();
  options.env.emplace_back("TARVIK_PRINTER", "cups:TEXT");
  VtermPty pty(options);
  ASSERT_TRUE(pty.waitForText("Name der Datei (ohne .EXT) : "));
  pty.write("juni\r");
  ASSERT_TRUE(pty.waitForText("Ausgabe auf Drucker? (j/N) "));
  pty.write("j");
  EXPECT_EQ(pty.waitExit(30s), 0);
  int reasonRow = 0, reportRow = 0;
  for (int row = 1; row <= pty.rows(); ++row) {
    if (pty.rowText(row).find("Drucker nicht bereit: der CUPS-Server antwortet nicht") != std::string::npos)
      reasonRow = row;
    if (pty.rowText(row).find("Gesamtpunkte") != std::string::npos) reportRow = row;
  }
  EXPECT_GT(reasonRow, 0) << pty.dump();
  EXPECT_GT(reportRow, reasonRow) << pty.dump();
  kill(server.pid(), SIGCONT);
}

// The logger echoing on the PDF printer of the test's server.
class LoggerPrintingTest : public LoggerTest {
 protected:
  void SetUp() override {
    if (auto reason = CupsServer::missing()) GTEST_SKIP() << *reason;
    server = std::make_unique<CupsServer>(dir);
    ASSERT_TRUE(server->start()) << server->log();
    ASSERT_EQ(server->addPdfQueue("PDF", "A4"), 0) << server->log();
    Env env = server->env();
    env.emplace_back("TARVIK_PRINTER", "cups:PDF");
    start({"juni"}, env);
    ASSERT_NO_FATAL_FAILURE(leaveTitle());
    ASSERT_NO_FATAL_FAILURE(answerNewContest());
    ASSERT_NO_FATAL_FAILURE(answerSettings("j"));
    ASSERT_NO_FATAL_FAILURE(waitForForm());
    ASSERT_TRUE(pty->waitForTextAt(8, 23, "Drucker ist eingeschaltet."));
  }

  // Types a contact and commits it; returns how long F1 took to show the
  // next serial number.
  Clock::duration logContact(const std::string& call, int serial) {
    pty->write(call);
    pty->write(keys::kEnter);
    EXPECT_TRUE(pty->waitForTextAt(27, 8, call == "dk0ab" ? "DK0AB" : "DL7XYZ"));
    pty->write("59\r");
    pty->write("59003\r");
    pty->write("jn58td\r");
    EXPECT_TRUE(pty->waitForTextAt(27, 17, "502"));
    const auto start = Clock::now();
    pty->write(keys::kF1);
    char next[32];
    std::snprintf(next, sizeof next, "Laufende Nummer : %03d", serial + 1);
    EXPECT_TRUE(pty->waitForTextAt(8, 22, next));
    return Clock::now() - start;
  }

  int logLines() const {
    const std::string log = readFile(dir / "juni.log");
    return static_cast<int>(std::count(log.begin(), log.end(), '\n')) - 1;
  }

  // The lines printed on all the server's sheets; each record is one.
  std::size_t printedLines() const {
    std::size_t lines = 0;
    for (const fs::path& pdf : server->pdfs()) lines += readSheet(pdf).lines().size();
    return lines;
  }

  std::unique_ptr<CupsServer> server;
};

struct Fault {
  const char* name;
  std::function<void(CupsServer&)> make;
  const char* reason;  // as the message row says it
};

class PrinterFault : public LoggerPrintingTest, public testing::WithParamInterface<Fault> {};

// The fault strikes after the first contact: the next commit returns at
// once, printing goes off with a notice and the contest goes on to a normal
// end. The first contact reaches the paper once at most, the later ones never.
TEST_P(PrinterFault, TheContestGoesOn) {
  logContact("dk0ab", 1);
  GetParam().make(*server);
  EXPECT_LT(logContact("dl7xyz", 2), 1s);
  ASSERT_TRUE(pty->waitForText(std::string("Drucker abgeschaltet: ") + GetParam().reason, 30s))
      << pty->dump();
  EXPECT_FALSE(pty->screenContains("Drucker ist eingeschaltet."));
  EXPECT_LT(logContact("dl7xyz", 3), 1s);
  const auto start = Clock::now();
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(10s), 0);
  EXPECT_LT(Clock::now() - start, 3s);
  expectTerminalRestored();
  EXPECT_EQ(logLines(), 3);
  kill(server->pid(), SIGCONT);
  std::this_thread::sleep_for(2s);  // a request the stopped server had taken
  server->waitForPdfs(0, 5s);
  EXPECT_LE(printedLines(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cups, PrinterFault,
    testing::Values(Fault{"QueueDeleted",
                          [](CupsServer& s) {
                            ASSERT_EQ(s.tool("lpadmin", {"-x", "PDF"}), 0);
                          },
                          "die Warteschlange \u00bbPDF\u00ab gibt es nicht"},
                    Fault{"QueueRejects", [](CupsServer& s) { ASSERT_EQ(s.tool("cupsreject", {"PDF"}), 0); },
                          "die Warteschlange \u00bbPDF\u00ab nimmt keine Auftr\u00e4ge an"},
                    Fault{"ServerStopped", [](CupsServer& s) { ASSERT_EQ(kill(s.pid(), SIGSTOP), 0); },
                          "der CUPS-Server antwortet nicht"}),
    caseName<Fault>);

// What takes the queue away during the contest and what brings it back.
struct QueueFault {
  const char* name;
  std::function<void(CupsServer&)> take, bringBack;
  const char* reason;  // as the message row says it
};

const QueueFault kQueueFaults[] = {
    {"QueueDeleted",
     [](CupsServer& s) {
       ASSERT_EQ(s.tool("lpadmin", {"-x", "PDF"}), 0);
     },
     [](CupsServer& s) { ASSERT_EQ(s.addPdfQueue("PDF", "A4"), 0); },
     "die Warteschlange \u00bbPDF\u00ab gibt es nicht"},
    {"QueueRejects", [](CupsServer& s) { ASSERT_EQ(s.tool("cupsreject", {"PDF"}), 0); },
     [](CupsServer& s) { ASSERT_EQ(s.tool("cupsaccept", {"PDF"}), 0); },
     "die Warteschlange \u00bbPDF\u00ab nimmt keine Auftr\u00e4ge an"},
};

class HeldSheetOnPaper : public LoggerPrintingTest, public testing::WithParamInterface<QueueFault> {
 protected:
  // Contact `serial`, DL<serial>ABC, committed.
  void logNumbered(int serial) {
    const std::string call = "DL" + std::to_string(serial) + "ABC";
    char sent[16];
    std::snprintf(sent, sizeof sent, "59%03d", serial);
    ASSERT_NO_FATAL_FAILURE(enterItem(call, kCallRow, call));
    ASSERT_NO_FATAL_FAILURE(enterItem("59", kSentRow, sent));
    ASSERT_NO_FATAL_FAILURE(enterItem("59003", kReceivedRow, "59003"));
    ASSERT_NO_FATAL_FAILURE(enterItem("jn58td", kLocatorRow, "JN58TD"));
    ASSERT_NO_FATAL_FAILURE(commit(serial + 1));
  }

  // The status queries the server has answered so far: the printer's
  // thread asks one for each contact it prints (the server's debug log has a
  // line "[Client N] 2.0 Get-Printer-Attributes ID" for each request).
  std::size_t statusQueries() const {
    std::istringstream log(readFile(server->folder() / "log" / "error_log"));
    std::size_t count = 0;
    for (std::string line; std::getline(log, line);) {
      if (line.find("[Client ") != std::string::npos &&
          line.find(" Get-Printer-Attributes ") != std::string::npos)
        ++count;
    }
    return count;
  }

  // Ten contacts wait for their sheet when the queue goes; the eleventh finds
  // it gone. The queue goes once the printer's thread, which takes the
  // contacts behind the form, has asked for the status of all ten.
  void elevenAcrossTheFault() {
    const std::size_t before = statusQueries();
    for (int serial = 1; serial <= 10; ++serial) ASSERT_NO_FATAL_FAILURE(logNumbered(serial));
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (statusQueries() < before + 10 && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(statusQueries(), before + 10) << server->log();
    GetParam().take(*server);
    ASSERT_NO_FATAL_FAILURE(logNumbered(11));
    ASSERT_TRUE(pty->waitForText(std::string("Drucker abgeschaltet: ") + GetParam().reason, 30s));
  }

  // The log's records, as the sheet should hold them.
  std::string records() const {
    const std::string log = readFile(dir / "juni.log");
    return log.substr(log.find("\r\n") + 2);
  }
};

// The queue back and F5: the sheet holds all twelve contacts in order, the
// ten it held and the one that found the queue gone first, once each.
TEST_P(HeldSheetOnPaper, IsPrintedFirstAfterF5) {
  ASSERT_NO_FATAL_FAILURE(elevenAcrossTheFault());
  GetParam().bringBack(*server);
  pty->write(keys::kF5);
  ASSERT_TRUE(pty->waitForText("Druckerausgabe ist aktiviert.", 10s)) << pty->dump();
  ASSERT_NO_FATAL_FAILURE(logNumbered(12));
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(10s), 0);
  EXPECT_EQ(pty->output().find("nicht gedruckt"), std::string::npos) << pty->dump();
  ASSERT_TRUE(server->waitForPdfs(1)) << server->log();
  ASSERT_EQ(server->pdfs().size(), 1u) << server->log();
  EXPECT_EQ(readSheet(server->pdfs().front()).lines().size(), 12u);
  // The PDF printer's fonts carry no text to read back: the sheet is drawn
  // again from the log's records, in the layout the logger's jobs have, and
  // the two must look alike.
  writeFile(dir / "records.txt", records());
  ASSERT_EQ(server->printFile(
                "PDF", dir / "records.txt",
                {"cpi=12", "lpi=7", "page-left=18", "page-right=18", "page-top=36", "page-bottom=36"}),
            0)
      << server->log();
  ASSERT_TRUE(server->waitForPdfs(2)) << server->log();
  EXPECT_TRUE(pageImage(server->pdfs()[0]) == pageImage(server->pdfs()[1])) << "the sheets differ";
}

// The end before the queue is back: the terminal is restored and the error
// output names the lines that did not reach paper.
TEST_P(HeldSheetOnPaper, IsNamedWhenTheEndComesFirst) {
  ASSERT_NO_FATAL_FAILURE(elevenAcrossTheFault());
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(10s), 0);
  expectTerminalRestored();
  const std::string report =
      std::string("logger: Der Drucker \u00bbcups:PDF\u00ab konnte nicht benutzt werden: ") +
      GetParam().reason + "; 11 Zeilen sind nicht gedruckt (Nr. 1-11).";
  EXPECT_NE(pty->output().find(report), std::string::npos) << pty->dump();
  EXPECT_TRUE(server->pdfs().empty());
}

INSTANTIATE_TEST_SUITE_P(Cups, HeldSheetOnPaper, testing::ValuesIn(kQueueFaults), caseName<QueueFault>);

// F5 while the server does not answer: the form goes on taking keys, and a
// key typed meanwhile shows while the printer is still looked for; the
// answer follows.
TEST_F(LoggerPrintingTest, F5NeverFreezesTheForm) {
  pty->write(keys::kF5);  // off
  ASSERT_TRUE(
      pty->waitFor([&] { return !pty->screenContains("Drucker ist eingeschaltet."); }, "printing off"));
  ASSERT_EQ(kill(server->pid(), SIGSTOP), 0);
  pty->write(keys::kF5);
  pty->write("dk0");
  ASSERT_TRUE(pty->waitForTextAt(18, 21, "DK0")) << pty->dump();
  EXPECT_EQ(pty->textAt(8, 23, 24), "Drucker wird gesucht ...") << pty->dump();
  ASSERT_TRUE(pty->waitForText("Drucker nicht bereit: der CUPS-Server antwortet nicht", 10s)) << pty->dump();
  EXPECT_EQ(pty->textAt(18, 21, 3), "DK0");  // the item typed meanwhile stays
  kill(server->pid(), SIGCONT);
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(10s), 0);
}

class PrinterQuestion : public LoggerTest {};

// The start's printer question answered "j" while the server does not
// answer: the dialog goes on at once, the form says the printer is looked
// for, and the answer follows.
TEST_F(PrinterQuestion, AServerThatDoesNotAnswerHoldsUpNoDialog) {
  for (const char* tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin"})
    if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " missing (Debian package cups)";
  test_support::CupsDaemon server(dir);
  ASSERT_TRUE(server.start()) << server.log();
  ASSERT_EQ(server.tool("lpadmin", {"-p", "TEXT", "-E", "-v", "socket://127.0.0.1:9"}), 0) << server.log();
  ASSERT_EQ(kill(server.pid(), SIGSTOP), 0);
  Env env = server.env();
  env.emplace_back("TARVIK_PRINTER", "cups:TEXT");
  start({"juni"}, env);
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  ASSERT_NO_FATAL_FAILURE(answerNewContest());
  ASSERT_NO_FATAL_FAILURE(answerSettings("j"));
  ASSERT_NO_FATAL_FAILURE(waitForForm());
  ASSERT_TRUE(pty->waitForText("Drucker nicht bereit: der CUPS-Server antwortet nicht", 10s)) << pty->dump();
  // The form was there before the answer.
  EXPECT_NE(pty->output().find("Drucker wird gesucht ..."), std::string::npos);
  EXPECT_FALSE(pty->screenContains("Drucker ist eingeschaltet."));
  kill(server.pid(), SIGCONT);
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(10s), 0);
}

// A printer that cannot take the last sheet at the end: the contest files are
// complete, so the status stays 0; the reason follows the restored terminal.
TEST_F(LoggerPrintingTest, TheLastSheetsFailureIsToldAfterTheEnd) {
  logContact("dk0ab", 1);
  ASSERT_EQ(kill(server->pid(), SIGSTOP), 0);
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(10s), 0);
  expectTerminalRestored();
  // Whether the status query or the sheet met the stopped server first.
  const std::string& out = pty->output();
  EXPECT_NE(out.find("logger: Der Drucker \u00bbcups:PDF\u00ab konnte nicht "), std::string::npos)
      << pty->dump();
  EXPECT_NE(out.find(" werden: der CUPS-Server antwortet nicht"), std::string::npos) << pty->dump();
  EXPECT_EQ(logLines(), 1);
}

// Each commit's record on paper, a sheet per job once the program ends.
TEST_F(LoggerPrintingTest, TheEchoIsPrinted) {
  logContact("dk0ab", 1);
  logContact("dl7xyz", 2);
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(10s), 0);
  ASSERT_TRUE(server->waitForPdfs(1)) << server->log();
  EXPECT_EQ(server->pdfs().size(), 1u);  // one sheet, not yet full
  EXPECT_EQ(printedLines(), 2u);
}

class DefaultQueueLater : public LoggerTest, public testing::WithParamInterface<const char*> {};

// The logger started while no CUPS server ran, on the default queue (unset
// or "cups:"): once the server is up with a default queue, F5 switches
// printing on and the next contact is printed.
TEST_P(DefaultQueueLater, F5FindsTheDefaultQueue) {
  if (auto reason = CupsServer::missing()) GTEST_SKIP() << *reason;
  if (*GetParam() == '\0' && (fs::exists("/dev/usb/lp0") || fs::exists("/dev/lp0")))
    GTEST_SKIP() << "unset would take this machine's line printer";
  CupsServer server(dir);
  Env env = server.env();
  env.emplace_back("TARVIK_PRINTER", GetParam());
  start({"juni"}, env);
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  ASSERT_NO_FATAL_FAILURE(answerNewContest());
  ASSERT_NO_FATAL_FAILURE(answerSettings("j"));
  ASSERT_NO_FATAL_FAILURE(waitForForm());
  EXPECT_FALSE(pty->screenContains("Drucker ist eingeschaltet."));
  ASSERT_TRUE(server.start()) << server.log();
  ASSERT_EQ(server.addPdfQueue("PDF", "A4"), 0) << server.log();
  ASSERT_EQ(server.tool("lpadmin", {"-d", "PDF"}), 0) << server.log();
  pty->write(keys::kF5);
  ASSERT_TRUE(pty->waitForText("Druckerausgabe ist aktiviert.")) << pty->dump();
  ASSERT_NO_FATAL_FAILURE(typeContact({"dk0ab", "DK0AB", "59", "59003", "jn58td", "JN58TD"}, 1));
  ASSERT_NO_FATAL_FAILURE(commit(2));
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(10s), 0);
  ASSERT_TRUE(server.waitForPdfs(1)) << server.log();
  EXPECT_EQ(readSheet(server.pdfs().front()).lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Settings, DefaultQueueLater, testing::Values("", "cups:"), [](const auto& param) {
  return *param.param == '\0' ? std::string("Unset") : std::string("Cups");
});

struct Ending {
  const char* name;
  std::function<void(VtermPty&)> end;
  int status;
};

const Ending kLoggerEndings[] = {
    {"AltF10", [](VtermPty& p) { p.write(keys::kAltF10); }, 0},
    {"CtrlC", [](VtermPty& p) { p.write(keys::kCtrlC); }, 0},
    {"Sigterm", [](VtermPty& p) { p.signal(SIGTERM); }, 128 + SIGTERM},
    {"Sighup", [](VtermPty& p) { p.signal(SIGHUP); }, 128 + SIGHUP},
};

class LoggerOnAStalledPrinter : public LoggerTest, public testing::WithParamInterface<Ending> {};

// The echo of a contact hangs on the printer: the end waits for it about
// two seconds, then the terminal is back, the report says what was not
// printed and the status is the ending's own; the contact is on disk.
TEST_P(LoggerOnAStalledPrinter, EndsWithinSeconds) {
  test_support::StalledFifo fifo(dir / "drucker", test_support::StalledFifo::Reader::stalls);
  start({"juni"}, {{"TARVIK_PRINTER", "file:" + fifo.path().string()}});
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  ASSERT_NO_FATAL_FAILURE(answerNewContest());
  ASSERT_NO_FATAL_FAILURE(answerSettings("j"));
  ASSERT_NO_FATAL_FAILURE(waitForForm());
  ASSERT_TRUE(pty->waitForTextAt(8, 23, "Drucker ist eingeschaltet."));
  ASSERT_NO_FATAL_FAILURE(typeContact({"dk0ab", "DK0AB", "59", "59003", "jn58td", "JN58TD"}, 1));
  ASSERT_NO_FATAL_FAILURE(commit(2));
  const auto start = Clock::now();
  GetParam().end(*pty);
  EXPECT_EQ(pty->waitExit(10s), GetParam().status);
  EXPECT_LT(Clock::now() - start, 5s);
  expectTerminalRestored();
  const std::string report = "logger: Der Drucker \u00bb" + fifo.path().string() +
                             "\u00ab nimmt nichts an, 1 Zeile ist nicht gedruckt (Nr. 1).";
  EXPECT_NE(pty->output().find(report), std::string::npos) << pty->dump();
  const std::string log = readFile(dir / "juni.log");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

INSTANTIATE_TEST_SUITE_P(Endings, LoggerOnAStalledPrinter, testing::ValuesIn(kLoggerEndings),
                         caseName<Ending>);

class EvaluatorOnAStalledPrinter : public testing::TestWithParam<Ending> {};

// The listing hangs on the printer: after two seconds the evaluator says so,
// and Ctrl+C or SIGTERM end it, saying what was not printed.
TEST_P(EvaluatorOnAStalledPrinter, TellsAndEndsOnASignal) {
  ScratchDir dir;
  writeContest(dir);
  test_support::StalledFifo fifo(dir / "drucker", test_support::StalledFifo::Reader::stalls);
  SpawnOptions options;
  options.argv = {TARVIK_EVALUATOR};
  options.workDir = dir.path().string();
  options.env = {{"TARVIK_PRINTER", "file:" + fifo.path().string()}};
  VtermPty pty(options);
  ASSERT_TRUE(pty.waitForText("Name der Datei (ohne .EXT) : "));
  pty.write("juni\r");
  ASSERT_TRUE(pty.waitForText("Ausgabe auf Drucker? (j/N) "));
  pty.write("j");
  ASSERT_TRUE(pty.waitForText("evaluator: Der Drucker nimmt nichts an; Strg+C bricht ab.", 10s))
      << pty.dump();
  const auto start = Clock::now();
  GetParam().end(pty);
  EXPECT_EQ(pty.waitExit(10s), GetParam().status);
  EXPECT_LT(Clock::now() - start, 5s);
  // It waited at the listing's first bytes and handed nothing after them.
  const std::string report = "evaluator: Der Drucker \u00bb" + fifo.path().string() +
                             "\u00ab nimmt nichts an, der Rest ist nicht gedruckt.";
  EXPECT_NE(pty.output().find(report), std::string::npos) << pty.dump();
}

INSTANTIATE_TEST_SUITE_P(Endings, EvaluatorOnAStalledPrinter,
                         testing::Values(Ending{"CtrlC", [](VtermPty& p) { p.write(keys::kCtrlC); }, 0},
                                         Ending{"Sigterm", [](VtermPty& p) { p.signal(SIGTERM); },
                                                128 + SIGTERM}),
                         caseName<Ending>);

}  // namespace
}  // namespace e2e
