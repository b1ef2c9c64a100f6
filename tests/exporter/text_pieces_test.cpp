// A file's text made on the pass's threads (one, two and three of them
// making the text) against the same text made on one: a log of many blocks
// (repeats across blocks, blank and unreadable lines, rig columns), the EDI
// and ADIF files, the records every pass sees and the totals of the first
// pass, and a pass drained after its first piece.
#include "exporter/text_pieces.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contest/log_record.h"
#include "exporter/adif_writer.h"
#include "exporter/edi_writer.h"
#include "exporter_fixture.h"

namespace exporter {
namespace {

using testing::countryLines;
using testing::qso;

// About 3 MB of log: several of the blocks a pass hands out.
std::vector<std::string> manyLines() {
  const char* calls[] = {"DL1ABC", "OK1KPA", "SP3XYZ", "OE3XMA", "HB9XC", "G4ASR", "PA3CEG"};
  const char* locators[] = {"JO62RN", "JO70FD", "JO82KJ", "JN88EF", "JN47PG", "IO91WM", "JO22MT", "KO24PR"};
  std::vector<std::string> lines;
  for (int i = 1; i <= 45000; ++i) {
    if (i % 997 == 0) {
      lines.emplace_back("");
      continue;
    }
    // A station of its own now and then, the others worked again and again.
    const std::string call = i % 3 == 0 ? "DL" + std::to_string(i) + "X" : calls[i % 7];
    std::string line = qso(std::to_string(10 + i / 60 % 10) + ":" + std::to_string(10 + i % 50), call,
                           i % 11 == 0 ? "59A012" : "59" + std::to_string(100 + i % 800), locators[i % 8],
                           std::to_string(i % 900), i, i % 13 == 0);
    if (i % 5 == 0) {
      line = std::string(contest::withoutRigColumns(line));
      line.resize(contest::kRecord.rig.first - 1, ' ');
      line += contest::rigText(144300, "CW");
    }
    lines.push_back(line);
  }
  return lines;
}

ExportLog preparedLog(const std::string& text) {
  ExportLog log;
  log.station.ownLocator = "JO62QM";
  log.station.ownCall = "DK0TV";
  setLogText(log, text);
  prepareExportLog(log, countryLines(), ExportSettings{});
  return log;
}

// The first pass with the ADIF file, as the exporter makes it.
struct FirstPass {
  std::string adif;
  std::vector<int> serials;
  ExportLog log;
};

// On the caller's thread alone (threads false), or on threads with
// `writing` threads that make the text.
FirstPass firstPass(const std::string& text, bool threads, unsigned writing = 1) {
  TextPieces::useThreads(threads, writing);
  FirstPass pass{"", {}, preparedLog(text)};
  auto stream = std::make_shared<RecordStream>(pass.log);
  LogTotals totals(pass.log);
  AdifSettings settings;
  settings.createdTimestamp = "20240615 120000";
  TextPieces pieces = adifPieces(pass.log, settings, stream);
  pieces.alsoSee([&](const ExportRecord& r) {
    pass.serials.push_back(r.serial);
    totals.add(r);
  });
  pass.adif = pieces.all();
  totals.finish(*stream);
  TextPieces::useThreads(true);
  return pass;
}

std::string ediOf(const ExportLog& log, bool threads, std::vector<int>* serials = nullptr,
                  unsigned writing = 1) {
  TextPieces::useThreads(threads, writing);
  TextPieces pieces = ediPieces(log, {}, std::nullopt);
  if (serials != nullptr) pieces.alsoSee([serials](const ExportRecord& r) { serials->push_back(r.serial); });
  std::string text = pieces.all();
  TextPieces::useThreads(true);
  return text;
}

// Two texts of megabytes alike, or where they part.
::testing::AssertionResult sameText(const std::string& made, const std::string& expected) {
  if (made == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < made.size() && at < expected.size() && made[at] == expected[at]) ++at;
  const std::size_t from = at < 80 ? 0 : at - 80;
  return ::testing::AssertionFailure() << "sizes " << made.size() << " and " << expected.size()
                                       << ", first difference at byte " << at << ":\n"
                                       << made.substr(from, 160) << "\nexpected\n"
                                       << expected.substr(from, 160);
}

std::vector<int> upTo(int count) {
  std::vector<int> serials;
  for (int i = 1; i <= count; ++i) serials.push_back(i);
  return serials;
}

class TextPiecesTest : public ::testing::Test {
 protected:
  const std::vector<std::string> lines = manyLines();
  const std::string text = test_support::logFile(lines);
};

// With one, two and three threads that make the text (the blocks in turn).
constexpr unsigned kWritingThreads[] = {1, 2, 3};

TEST_F(TextPiecesTest, TheFirstPassOnThreadsGivesTheTextAndTotalsOfOnePass) {
  ASSERT_GT(text.size(), 4 * 512 * 1024u);
  const FirstPass one = firstPass(text, false);
  EXPECT_GT(one.log.validCount, 10000);
  for (unsigned writing : kWritingThreads) {
    const FirstPass threaded = firstPass(text, true, writing);
    EXPECT_TRUE(sameText(threaded.adif, one.adif)) << writing;
    EXPECT_EQ(threaded.serials, upTo(static_cast<int>(lines.size()))) << writing;
    EXPECT_EQ(threaded.log.validCount, one.log.validCount) << writing;
    EXPECT_EQ(threaded.log.claim.total, one.log.claim.total) << writing;
    EXPECT_EQ(threaded.log.squares.size(), one.log.squares.size()) << writing;
    EXPECT_EQ(threaded.log.countryNames, one.log.countryNames) << writing;
  }
}

TEST_F(TextPiecesTest, TheEdiFileOnThreadsIsTheFileOfOnePass) {
  const FirstPass first = firstPass(text, true);
  const std::string one = ediOf(first.log, false);
  // Repeats are written as such: the decisions reached the text.
  EXPECT_NE(one.find(";0;;;;D\r\n"), std::string::npos);
  for (unsigned writing : kWritingThreads) {
    std::vector<int> seen;
    EXPECT_TRUE(sameText(ediOf(first.log, true, &seen, writing), one)) << writing;
    EXPECT_EQ(seen, upTo(static_cast<int>(lines.size()))) << writing;
  }
}

TEST_F(TextPiecesTest, APassDrainedAfterItsFirstPieceStillSeesEveryRecord) {
  const FirstPass first = firstPass(text, true);
  for (unsigned writing : kWritingThreads) {
    TextPieces::useThreads(true, writing);
    std::vector<int> seen;
    TextPieces pieces = ediPieces(first.log, {}, std::nullopt);
    pieces.alsoSee([&seen](const ExportRecord& r) { seen.push_back(r.serial); });
    ASSERT_FALSE(pieces.next().empty());
    pieces.drainRecords();
    EXPECT_EQ(seen, upTo(static_cast<int>(lines.size()))) << writing;
    EXPECT_TRUE(pieces.next().empty());
  }
  TextPieces::useThreads(true);
}

TEST(TextPiecesOfAShortLog, TheHeadAndTheTailWithFewOrNoRecords) {
  for (const std::vector<std::string>& lines :
       {std::vector<std::string>{}, {qso("14:05", "DK2XY", "59011", "JO62RN", "7", 1)}}) {
    const std::string text = test_support::logFile(lines);
    const FirstPass one = firstPass(text, false);
    for (unsigned writing : kWritingThreads) {
      EXPECT_TRUE(sameText(firstPass(text, true, writing).adif, one.adif)) << writing;
      EXPECT_TRUE(sameText(ediOf(one.log, true, nullptr, writing), ediOf(one.log, false))) << writing;
    }
    EXPECT_NE(ediOf(one.log, true).find("[END;"), std::string::npos);
  }
}

}  // namespace
}  // namespace exporter
