// The built evaluator in an English locale: the report on the screen and the
// printed sheet compared with their English golden files, every line within
// the printer's 80 columns and every value in the column the German one has;
// the printer question answered by the language's own key; --help in English.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "evaluator_fixture.h"
#include "tests/support/english_messages.h"
#include "tests/support/golden.h"
#include "units/text/cp437.h"

namespace evaluator {
namespace {

using test_support::kEnglishEnv;
using test_support::kGermanEnv;
using testing::Outcome;
using testing::record;

// Lines of `text` split at `lineEnd`, the last one without it too.
std::vector<std::string> linesOf(const std::string& text, std::string_view lineEnd) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find(lineEnd, at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + lineEnd.size();
  }
  return lines;
}

// The columns a line of UTF-8 takes.
std::size_t columnsOf(std::string_view line) {
  return static_cast<std::size_t>(std::count_if(
      line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The columns where the words of a line begin.
std::vector<std::size_t> wordStarts(std::string_view line) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] != ' ' && (i == 0 || line[i - 1] == ' ')) starts.push_back(i);
  return starts;
}

class EvaluatorEnglishRunTest : public testing::EvaluatorRun {
 protected:
  // The station with values as long as the report shows them.
  void writeLongContest() {
    std::vector<std::string> records = testing::smallContest();
    for (int serial = 13; serial <= 52; ++serial)
      records.push_back(record("OK1KPA", "JO70FD", 274, false, serial));
    test_support::writeContest(dir.path(), "juni",
                               {.ownLocator = "JO62QM", .ownCall = "DL0ABC/P", .group = "GRUPPE-A"}, records);
  }

  Outcome runIn(const test_support::Env& language, const std::string& input) {
    Outcome r = run(input, language);
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
  }
};

TEST_F(EvaluatorEnglishRunTest, ReportAndSheetInEnglish) {
  writeContest(testing::smallContest());
  Outcome screen = runIn(kEnglishEnv, "juni\nn");
  EXPECT_EQ(screen.err, "");
  expectBytes("console_report_en.txt", screen.out);
  writeLongContest();
  runIn(kEnglishEnv, "juni\ny");
  expectBytes("printer_sheet_en.prn", printed());
}

// Line for line with the German run of the same contest: the values of the
// report's rows from column 27, the column headings and the amounts where the
// German ones stand; no line wider than the printer's 80 columns (the station
// line with the longest values, which is 81 in German, too) but the log's own
// lines, which are the German ones.
TEST_F(EvaluatorEnglishRunTest, TheEnglishLinesKeepTheGermanColumns) {
  writeLongContest();
  struct Output {
    const char* answer;
    std::string lineEnd;
  };
  for (const Output& o : {Output{"n", "\n"}, Output{"j", "\r\n"}}) {
    SCOPED_TRACE(o.answer);
    const Outcome german = runIn(kGermanEnv, std::string("juni\n") + o.answer);
    const std::string germanText = *o.answer == 'j' ? units::cp437ToUtf8(printed()) : german.out;
    std::filesystem::remove(dir / "out.prn");
    const Outcome english = runIn(kEnglishEnv, std::string("juni\n") + (*o.answer == 'j' ? "y" : "n"));
    const std::string englishText = *o.answer == 'j' ? units::cp437ToUtf8(printed()) : english.out;
    const std::vector<std::string> de = linesOf(germanText, o.lineEnd), en = linesOf(englishText, o.lineEnd);
    ASSERT_EQ(en.size(), de.size()) << englishText;
    for (std::size_t i = 0; i < de.size(); ++i) {
      const std::string& d = de[i];
      const std::string& e = en[i];
      SCOPED_TRACE(d + "\n" + e);
      if (e != d) {
        EXPECT_LE(columnsOf(e), 80u);
      }
      if (d.size() > 26 && d.compare(23, 3, " : ") == 0) {
        EXPECT_EQ(e.compare(23, 3, " : "), 0);
        EXPECT_EQ(e.substr(26, d.find(' ', 26) - 26), d.substr(26, d.find(' ', 26) - 26));
      } else if (d.starts_with(std::string(26, ' ') + "(")) {
        EXPECT_TRUE(e.starts_with(std::string(26, ' ') + "("));
      } else if (d.find("Seite: ") != std::string::npos) {
        // The values follow their labels wherever these end; the page number ends the line.
        std::size_t at = 0;
        for (const char* value : {"DL0ABC/P", "JO62QM", "GRUP"}) {
          at = e.find(value, at);
          EXPECT_NE(at, std::string::npos) << value;
        }
        EXPECT_EQ(e.substr(e.rfind(' ')), d.substr(d.rfind(' ')));
      } else if (d.find("Datum") != std::string::npos || d.find("Rapport") != std::string::npos) {
        EXPECT_EQ(wordStarts(e), wordStarts(d));
      } else if (d.find("bertrag: ") != std::string::npos || d.find("summe: ") != std::string::npos) {
        ASSERT_GE(columnsOf(d), 64u);
        EXPECT_EQ(e.substr(e.size() - (columnsOf(d) - 64)), d.substr(d.size() - (columnsOf(d) - 64)));
        EXPECT_EQ(columnsOf(e), columnsOf(d));
      }
    }
  }
}

// The printer question takes the yes of the operator's language; every other
// key, the other language's yes too, gives the report on the screen.
TEST_F(EvaluatorEnglishRunTest, TheYesKeyIsTheLanguages) {
  writeContest(testing::smallContest());
  const struct {
    const test_support::Env* language;
    char key;
    bool printed;
  } cases[] = {
      {&kGermanEnv, 'j', true},   {&kGermanEnv, 'J', true},    {&kGermanEnv, 'y', false},
      {&kEnglishEnv, 'y', true},  {&kEnglishEnv, 'Y', true},   {&kEnglishEnv, 'j', false},
      {&kEnglishEnv, 'n', false}, {&kEnglishEnv, '\n', false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language == &kEnglishEnv ? "English, " : "German, ") + c.key);
    std::filesystem::remove(dir / "out.prn");
    const Outcome r = runIn(*c.language, std::string("juni\n") + c.key);
    EXPECT_EQ(!printed().empty(), c.printed);
    EXPECT_EQ(r.out.find("MERIVO V1.1") == std::string::npos, c.printed) << r.out;
  }
}

// --help in English: its own text, within the 80 columns of a terminal.
TEST_F(EvaluatorEnglishRunTest, TheHelpInEnglishWithinEightyColumns) {
  test_support::SpawnOptions options;
  options.argv = {TARVIK_EVALUATOR, "--help"};
  options.term = "";
  options.env = kGermanEnv;
  const Outcome german = test_support::runPiped(options);
  options.env = kEnglishEnv;
  const Outcome english = test_support::runPiped(options);
  ASSERT_EQ(english.status, 0) << english.err;
  EXPECT_NE(english.out, german.out);
  const std::vector<std::string> lines = linesOf(english.out, "\n");
  EXPECT_GT(lines.size(), 5u);
  for (const std::string& line : lines) {
    EXPECT_LE(columnsOf(line), 80u) << line;
    for (std::string_view mark : {"ä", "ö", "ü", "ß", "»"})
      EXPECT_EQ(line.find(mark), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace evaluator
