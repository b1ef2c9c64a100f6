// The operating position on the headless console: the locator from earlier
// contests and F2, the calls offered while a call is typed (history first,
// then the call file; exact and worked calls marked), the figures at a
// glance, and the notices of bad input.
#include "logger/position.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <thread>

#include "contest/contest_files.h"
#include "logger/input_line.h"
#include "logger_fixture.h"
#include "tests/support/contest_writer.h"
#include "tests/support/english_messages.h"
#include "tests/support/golden.h"
#include "tests/support/record.h"

namespace logger {
namespace {

using test_support::writeFile;

// A log record of `call` at `date` with `locator` and `points`.
std::string record(const char* date, const char* time, const char* call, const char* locator, int points) {
  return test_support::record(
      {.date = date, .time = time, .call = call, .locator = locator, .points = std::to_string(points)});
}

// An earlier contest NAME in `folder`: NAME.log with `records` and NAME.dat.
void earlierContest(const std::filesystem::path& folder, const std::string& name,
                    const std::vector<std::string>& records) {
  test_support::writeContest(folder, name, {.ownLocator = "JO62QM", .ownCall = "DL1XYZ", .group = "A"},
                             records);
}

class PositionTest : public testing::LoggerFixture {
 protected:
  void SetUp() override {
    LoggerFixture::SetUp();
    con.setWindow(kFormWindow);
    // Three earlier contests: DL1ABC from JO50WS in two, from JO40AA once, earlier.
    earlierContest(dir, "april",
                   {record("12.04.2026  ", "10:00   ", "DL1ABC", "JO50WS   ", 300),
                    record("12.04.2026  ", "10:05   ", "DL1ABD", "JO5OWS   ", 300)});
    earlierContest(dir, "mai",
                   {record("03.05.2026  ", "09:00   ", "DL1ABC", "JO50WS   ", 300),
                    record("03.05.2026  ", "11:00   ", "OK1XYZ", "JN79AA   ", 200)});
    earlierContest(dir, "maerz", {record("01.03.2026  ", "09:00   ", "DL1ABC", "JO40AA   ", 400)});
    writeFile(dir / "calls.scp", "# calls\nDL1ABC\nDL1AB\nDL1ZZZ\nOK1ABC\nXX1ABCD\n");
    setenv("TARVIK_CALLS", (dir / "calls.scp").c_str(), 1);
    st.logFileName = path("juni.log");
    st.stationData.ownLocator = "JO62QM";
    contest::Position own = contest::locatorToPosition("JO62QM");
    st.ownLongitude = own.longitude;
    st.ownLatitude = own.latitude;
    st.serialText = "002";
    contest::allocateLogTable(st.logTable, 1'000'000);
    // This contest has OK1ABC already.
    st.logTable.entries[0] = record("06.06.2026  ", "09:00   ", "OK1ABC", "JN89AA   ", 432);
    st.stationData.entryCounter = 2;
    st.currentQso.date = "06.06.2026  ";
    st.currentQso.time = "09:30   ";
  }

  void start() {
    drawEntryForm(con, st);
    startPosition(con, st);
    if (st.position.historyBuild.valid()) st.position.historyBuild.wait();
    if (st.position.callFileRead.valid()) st.position.callFileRead.wait();
    notePosition(con, st);
  }

  // One item typed as the main loop takes it.
  void item(std::string_view keys, std::uint8_t endingScan = 0) {
    backend.pushText(keys);
    if (endingScan != 0) backend.pushExtended(endingScan);
    readInputLine(con, st);
    classifyItem(con, st);
    afterItem(con, st);
  }

  // Typing without an end: the keys, then the wait for the next one.
  void typeOnly(std::string_view keys) {
    backend.pushText(keys);
    EXPECT_THROW(readInputLine(con, st), units::ScriptExhausted);
  }

  std::string area(int formRow) const {
    return con.rowText(formRow + 1).substr(kPositionColumn, kPositionWidth);
  }
};

TEST_F(PositionTest, ACallShowsItsLatestEarlierLocatorAndF2TakesItIn) {
  start();
  item("dl1abc\r");
  EXPECT_EQ(st.position.earlier, (EarlierLocator{"JO50WS", "mai", 2}));
  EXPECT_EQ(area(kEarlierRow), units::utf8ToCp437("früher JO50WS (mai, 2x)      "));
  EXPECT_EQ(area(kPositionBottom), units::utf8ToCp437("F2 = Locator übernehmen      "));
  EXPECT_EQ(st.currentQso.locator, "");  // nothing is filled in without F2

  item("", units::scan::kF2);
  EXPECT_EQ(st.currentQso.locator, "JO50WS   ");
  EXPECT_EQ(con.rowText(16).substr(26, 6), "JO50WS");
  EXPECT_GT(st.currentQso.points, 100);
  EXPECT_TRUE(st.currentQso.bearing.has_value());
}

TEST_F(PositionTest, F2EndsTheTypedCallFirstAndTakesItsLocator) {
  start();
  item("ok1xyz", units::scan::kF2);
  EXPECT_EQ(st.currentQso.call.substr(0, 6), "OK1XYZ");
  EXPECT_EQ(st.currentQso.locator, "JN79AA   ");
}

TEST_F(PositionTest, ACallWithoutHistoryOrAWrongShapeShowsNothingAndF2DoesNothing) {
  start();
  for (const char* call : {"dl1abd\r", "dl9new\r"}) {  // DL1ABD only had JO5OWS
    item(call);
    EXPECT_FALSE(st.position.earlier.has_value()) << call;
    EXPECT_EQ(area(kEarlierRow), std::string(kPositionWidth, ' '));
    item("", units::scan::kF2);
    EXPECT_EQ(st.currentQso.locator, "");
  }
}

struct OfferCase {
  const char* typed;
  std::vector<std::string> offers;
};

class OfferTest : public PositionTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(OfferTest, HistoryFirstThenTheCallFile) {
  start();
  typeOnly(GetParam().typed);
  EXPECT_EQ(st.position.offers, GetParam().offers);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OfferTest,
    ::testing::Values(OfferCase{"dl", {}},                                // two characters: nothing yet
                      OfferCase{"123", {}},                               // no letters
                      OfferCase{"c:dl", {}},                              // the C: is left out
                      OfferCase{"c:dl1ab", {"DL1AB", "DL1ABC"}},          // the exact one first
                      OfferCase{"abc", {"DL1ABC", "OK1ABC", "XX1ABCD"}},  // anywhere in the call
                      OfferCase{"1xy", {"OK1XYZ"}},                       // from the history only
                      OfferCase{"dl1abx", {}},
                      OfferCase{"dl1abcd\b", {"DL1ABC"}}));  // Backspace offers again

TEST_F(PositionTest, TheExactCallAndTheWorkedOnesAreMarked) {
  start();
  typeOnly("abc");
  // "ABC" is no call, so nothing is exact; OK1ABC is in this contest's log.
  EXPECT_EQ(area(kOffersTop), " DL1ABC       " + std::string(" OK1ABC*      ") + " ");
  EXPECT_EQ(con.screen().at(kPositionColumn + 1 + 14 + 1, kOffersTop + 1).attr, 0x0C);
  item("\r");
  typeOnly("dl1ab");
  EXPECT_EQ(area(kOffersTop).substr(0, 14),
            "\xAF"
            "DL1AB        ");
  EXPECT_EQ(con.screen().at(kPositionColumn + 2, kOffersTop + 1).attr, 0x0E);
}

TEST_F(PositionTest, TheContestAtAGlance) {
  st.logTable.entries[0] = record("06.06.2026  ", "08:30   ", "OK1ABC", "JN89AA   ", 400);  // an hour ago
  st.logTable.entries[1] = record("06.06.2026  ", "08:31   ", "DL3AAA", "JO40AA   ", 500);
  st.logTable.entries[2] = record("06.06.2026  ", "09:10   ", "DL2AAA", "JO30AA   ", 580);
  st.stationData.entryCounter = 4;
  start();
  EXPECT_EQ(area(kGlanceRow), "60 Min : 2 QSO, 1080 Pkt     ");
  EXPECT_EQ(area(kLongestRow), "Weitest: DL2AAA JO30AA 580 km");
}

// The label and the km always stand: what does not fit is cut from the
// locator's end (down to the big square), then from the call's, each cut
// shown by a dot.
TEST_F(PositionTest, TheLongestContactKeepsItsLabelAndKm) {
  const struct {
    const char* call;
    const char* locator;
    int km;  // from JO62QM, as the row shows it
    const char* row;
  } cases[] = {
      // Each the longest so far, logged after the one before.
      {"DL2AAA", "JO30AA", 580, "Weitest: DL2AAA JO30AA 580 km"},  // fills the row
      {"HB9/DJ2AB/P", "JN47PL", 631, "Weitest: HB9/DJ. JN47. 631 km"},
      {"HB91YGG", "IO91VL", 935, "Weitest: HB91YGG IO91. 935 km"},
      {"OH/DL1ABCDEFGH/MM", "KP20AA", 1059, "Weitest: OH/DL. KP20. 1059 km"},
      {"HB91YGG", "IO83AA", 1164, "Weitest: HB91Y. IO83. 1164 km"},
  };
  for (const auto& c : cases) {
    const std::string locator = std::string(c.locator) + "   ";
    st.logTable.entries[static_cast<std::size_t>(st.stationData.entryCounter - 1)] =
        record("06.06.2026  ", "09:10   ", c.call, locator.c_str(), c.km);
    ++st.stationData.entryCounter;
    start();
    EXPECT_EQ(area(kLongestRow), c.row) << c.call;
  }
}

TEST_F(PositionTest, TheWholeFormWithHistoryAndCallFile) {
  start();
  item("dl1abc\r");
  typeOnly("ok1");
  expectScreen(con, "form_position.screen");
}

TEST_F(PositionTest, TheWholeFormInEnglish) {
  test_support::EnglishMessages inEnglish;
  start();
  item("dl1abc\r");
  typeOnly("ok1");
  expectScreen(con, "form_position_en.screen");
}

// Whatever its title line says, a log with its station file is a contest of
// the history: a later contest under another title gives the latest locator.
TEST_F(PositionTest, ALogIsTakenWhateverItsTitleLine) {
  for (const char* title : {"Tarvik V3.2", "", "Ein anderes Programm 1.0"}) {
    SCOPED_TRACE(title);
    earlierContest(dir, "juli", {record("04.07.2026  ", "10:00   ", "DL1ABC", "JO51AA   ", 400)});
    std::string log = test_support::readFile(dir / "juli.log");
    writeFile(dir / "juli.log", title + log.substr(log.find("\r\n")));
    st.position = PositionState{};
    start();
    item("dl1abc\r");
    EXPECT_EQ(st.position.earlier, (EarlierLocator{"JO51AA", "juli", 1}));
    EXPECT_EQ(con.rowText(23), std::string(80, ' ')) << "no notice";
  }
}

// The station file beside a log is found whatever the case of its name, as
// the programs find the contest files.
TEST_F(PositionTest, TheStationFileIsFoundInAnyCase) {
  earlierContest(dir, "Juli", {record("04.07.2026  ", "10:00   ", "DL7ZZ", "JO42AB   ", 400)});
  std::filesystem::rename(dir / "Juli.dat", dir / "JULI.DAT");
  start();
  item("dl7zz\r");
  EXPECT_EQ(st.position.earlier, (EarlierLocator{"JO42AB", "Juli", 1}));
}

// A *.log that is no contest log, or cannot be read, is named with why in the
// message row; the others still count and the form answers.
TEST_F(PositionTest, ALogLeftOutIsNamedWithWhy) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;  // makes NAME.log
    bool withStationFile;
    const char* notice;  // UTF-8
  };
  const Case cases[] = {
      {"notizen", [](const auto& log) { writeFile(log, "DL1ABC war da\r\n"); }, false,
       "Frühere Kontests ausgelassen: notizen.log (ohne .dat)"},
      {"kaputt", [&](const auto& log) { std::filesystem::create_symlink(dir / "gibt-es-nicht", log); }, true,
       "Frühere Kontests ausgelassen: kaputt.log (nicht lesbar)"},
      {"ordner", [](const auto& log) { std::filesystem::create_directory(log); }, true,
       "Frühere Kontests ausgelassen: ordner.log (ein Ordner)"},
      {"fifo", [](const auto& log) { ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); }, true,
       "Frühere Kontests ausgelassen: fifo.log (keine gewöhnliche Datei)"},
      {"gross",
       [](const auto& log) {
         writeFile(log, "x");
         std::filesystem::resize_file(log, kSideFileLimit + 1);
       },
       true, "Frühere Kontests ausgelassen: gross.log (größer als 64 MB)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path log = dir / (std::string(c.name) + ".log");
    c.make(log);
    if (c.withStationFile) writeFile(dir / (std::string(c.name) + ".dat"), "JO62QM\r\n");
    st.position = PositionState{};
    start();
    EXPECT_EQ(
        con.rowText(23).substr(kMessageColumn, kNoticeWidth),
        units::utf8ToCp437(c.notice) + std::string(kNoticeWidth - units::utf8ToCp437(c.notice).size(), ' '));
    item("dl1abc\r");
    EXPECT_EQ(st.position.earlier, (EarlierLocator{"JO50WS", "mai", 2}));
    std::filesystem::remove_all(log);
    std::filesystem::remove(dir / (std::string(c.name) + ".dat"));
  }
}

// A call file that is no regular file, or too large, is named and left out:
// the start does not wait for a FIFO, nothing reads /dev/zero without end,
// the form answers, and the history still counts.
TEST_F(PositionTest, ACallFileThatIsNoListIsNamedAndLeftOut) {
  std::filesystem::create_directory(dir / "hamradio-files");
  ASSERT_EQ(::mkfifo((dir / "calls.fifo").c_str(), 0600), 0);
  writeFile(dir / "huge.scp", "DL1ABC\n");
  std::filesystem::resize_file(dir / "huge.scp", kSideFileLimit + 1);
  struct Case {
    std::string path;
    const char* why;  // UTF-8
  };
  const Case cases[] = {
      {dir.string() + "/hamradio-files", "ein Ordner"},
      {"/dev/zero", "keine gewöhnliche Datei"},
      {(dir / "calls.fifo").string(), "keine gewöhnliche Datei"},
      {(dir / "huge.scp").string(), "größer als 64 MB"},
      {(dir / "gibt-es-nicht.scp").string(), "nicht gefunden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    setenv("TARVIK_CALLS", c.path.c_str(), 1);
    st.position = PositionState{};
    start();
    const std::string notice = con.rowText(23).substr(kMessageColumn, kNoticeWidth);
    EXPECT_TRUE(
        notice.starts_with(units::utf8ToCp437("Rufzeichenliste ausgelassen (" + std::string(c.why) + "): ")))
        << notice;
    EXPECT_NE(notice.find(std::filesystem::path(c.path).filename().string()), std::string::npos) << notice;
    EXPECT_TRUE(st.position.callFile.empty());
    item("dl1abc\r");
    EXPECT_EQ(st.position.earlier, (EarlierLocator{"JO50WS", "mai", 2}));
    typeOnly("ok1");
    EXPECT_EQ(st.position.offers, (std::vector<std::string>{"OK1XYZ"}));  // the history's, not a list's
    item("\r");
  }
}

// A log a DOS editor saved (LF only, the end-of-file mark after the last
// record) reads as every program reads it.
TEST_F(PositionTest, AHistoryLogIsReadAsEveryProgramReadsIt) {
  earlierContest(dir, "juli", {});
  writeFile(dir / "juli.log", contest::kTitleLine + "\n" +
                                  record("04.07.2026  ", "10:00   ", "DL7ZZ", "JO42AB   ", 400) + "\n\x1a");
  start();
  item("dl7zz\r");
  EXPECT_EQ(st.position.earlier, (EarlierLocator{"JO42AB", "juli", 1}));
}

TEST_F(PositionTest, HistoryFoldersOfTheSettingCount) {
  std::filesystem::create_directory(dir / "alt");
  earlierContest(dir / "alt", "juli25", {record("05.07.2025  ", "10:00   ", "DL5QQ", "JO31AA   ", 400)});
  setenv("TARVIK_HISTORY", ("/gibt/es/nicht:" + (dir / "alt").string()).c_str(), 1);
  start();
  item("dl5qq\r");
  EXPECT_EQ(st.position.earlier, (EarlierLocator{"JO31AA", "juli25", 1}));
}

TEST_F(PositionTest, WithoutARotatorF7EndsTheItemAndDoesNothingElse) {
  start();
  item("dl1abc", units::scan::kF7);
  EXPECT_EQ(st.currentQso.call.substr(0, 6), "DL1ABC");
  EXPECT_EQ(area(kRotatorRow), std::string(kPositionWidth, ' '));
  EXPECT_EQ(area(kPositionBottom).find("F7"), std::string::npos);
}

// hamlib's dummy rotator opened in this process: F7 asks for the bearing of
// the locator just typed, and the form shows the heading it reports.
TEST_F(PositionTest, F7TurnsTheRotatorToTheBearingAndTheFormShowsItsHeading) {
  setenv("TARVIK_ROTATOR", "hamlib:1:dummy", 1);
  start();
  ASSERT_NE(st.position.rotator, nullptr);
  EXPECT_EQ(area(kPositionBottom), "F7 = Antenne drehen          ");
  item("jo74am", units::scan::kF7);
  ASSERT_EQ(st.currentQso.bearing, 11);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end && area(kRotatorRow) != "Antenne: 11\xF8                 ") {
    notePosition(con, st);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(area(kRotatorRow), "Antenne: 11\xF8                 ");
  EXPECT_EQ(st.position.rotator->view().target, 11);
}

TEST_F(PositionTest, ARotatorSettingNotUnderstoodIsANoticeAndNoRotator) {
  setenv("TARVIK_ROTATOR", "rotctld:irgendwo", 1);
  start();
  EXPECT_EQ(st.position.rotator, nullptr);
  EXPECT_NE(con.rowText(23).find("TARVIK_ROTATOR nicht verstanden"), std::string::npos) << con.rowText(23);
  EXPECT_EQ(area(kPositionBottom).find("F7"), std::string::npos);
}

// F2 beside F1: a locator the operator typed (heard on air) is not replaced
// by an earlier one at the first F2; the message row shows both, and only a
// second F2 takes the earlier one.
TEST_F(PositionTest, F2AsksBeforeItReplacesATypedLocator) {
  start();
  item("dl1abc\r");
  item("jo73ga\r");
  const std::int16_t typedPoints = st.currentQso.points;
  item("", units::scan::kF2);
  EXPECT_EQ(st.currentQso.locator, "JO73GA   ");
  EXPECT_EQ(st.currentQso.points, typedPoints);
  EXPECT_EQ(con.rowText(23).substr(7, 68),
            units::utf8ToCp437("Locator JO73GA eingegeben, früher JO50WS: F2 noch einmal ersetzt ihn"));
  item("", units::scan::kF2);
  EXPECT_EQ(st.currentQso.locator, "JO50WS   ");
  EXPECT_NE(st.currentQso.points, typedPoints);
  // The question is answered: the row is clear again.
  EXPECT_EQ(con.rowText(23).substr(7, 71), std::string(71, ' '));
}

// A locator that F2 filled in is no typed one: F2 for the next call takes
// that call's earlier locator at once, and after a commit the contact has
// no locator, so F2 fills it.
TEST_F(PositionTest, F2ReplacesALocatorItFilledInItself) {
  start();
  item("dl1abc", units::scan::kF2);
  EXPECT_EQ(st.currentQso.locator, "JO50WS   ");
  item("ok1xyz", units::scan::kF2);
  EXPECT_EQ(st.currentQso.locator, "JN79AA   ");
  EXPECT_EQ(con.rowText(23).substr(7, 71), std::string(71, ' '));
}

// The earlier line always holds the locator and the count; a long contest
// name is what gives way, its cut marked by a dot.
TEST(EarlierTextTest, ALongContestNameIsShortenedNotTheRest) {
  const struct {
    EarlierLocator earlier;
    const char* text;
  } cases[] = {
      {{"JO50WS", "mai", 3}, "früher JO50WS (mai, 3x)"},
      {{"JO47QK", "fruehja24", 1}, "früher JO47QK (fruehja24, 1x)"},  // just fits
      {{"JO47QK", "fruehjahr24", 1}, "früher JO47QK (fruehjah., 1x)"},
      {{"JO47QK", "fruehjahr24", 12}, "früher JO47QK (fruehja., 12x)"},
  };
  for (const auto& c : cases) {
    const std::string text = earlierText(c.earlier);
    EXPECT_EQ(text, units::utf8ToCp437(c.text));
    EXPECT_LE(text.size(), static_cast<std::size_t>(kPositionWidth));
  }
}

}  // namespace
}  // namespace logger
