// The real logger against the mistakes operators make with contest files: a
// name typed in another letter case, a second logger on the same contest, a
// log that may not be written, a FIFO or device in place of a file, a station
// file that is a symbolic link, and names too long to hold two files. Each
// start that must be refused ends with a German message and status 1 and
// leaves both files as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "tests/support/contest_writer.h"
#include "tests/support/logger_pty.h"
#include "tests/support/record.h"

namespace e2e {

using namespace test_support;  // the shared test support as this folder's own
namespace {

namespace fs = std::filesystem;

const std::string kStation =
    test_support::stationFile({.ownLocator = "JO62QM", .ownCall = "DL1ABC", .group = "b"}, 2, 507);
const std::string kLog = contest::kTitleLine + "\r\n" +
                         test_support::record({.call = "DL1AAA", .points = "502"}) + "\r\n" +
                         test_support::record({.call = "OK1BBB", .points = "5"}) + "\r\n";

class ContestGuardTest : public LoggerTest {
 protected:
  void putContest(const std::string& name) {
    writeFile(dir / (name + ".dat"), kStation);
    writeFile(dir / (name + ".log"), kLog);
  }

  // The logger ends before any question with status 1 and `message` on the
  // restored terminal.
  void expectRefused(std::string_view message) {
    EXPECT_EQ(pty->waitExit(), 1);
    expectTerminalRestored();
    EXPECT_TRUE(pty->screenContains(message)) << pty->dump();
  }

  // Names of the folder's entries.
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    return names;
  }
};

TEST_F(ContestGuardTest, AContestIsFoundWhateverTheLetterCase) {
  putContest("kt");
  start({"KT"});
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  ASSERT_TRUE(pty->waitForText("Bisherige Punktzahl: 507")) << pty->dump();
  ASSERT_NO_FATAL_FAILURE(answerSettings());
  ASSERT_NO_FATAL_FAILURE(waitForForm());
  // OK1BBB is in the log: the duplicate check sees the earlier contacts.
  ASSERT_NO_FATAL_FAILURE(enterItem("ok1bbb", 8, "OK1BBB"));
  EXPECT_TRUE(pty->cell(27, 8).blink);
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(), 0);
  EXPECT_EQ(entries(), (std::set<std::string>{"kt.dat", "kt.log"}));
}

TEST_F(ContestGuardTest, TwoNamesThatDifferOnlyInCaseAreAmbiguous) {
  putContest("kt");
  writeFile(dir / "Kt.dat", kStation);
  start({"KT"});
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  expectRefused("mehrdeutig");
  EXPECT_EQ(readFile(dir / "kt.dat"), kStation);
  EXPECT_EQ(entries(), (std::set<std::string>{"kt.dat", "kt.log", "Kt.dat"}));
}

TEST_F(ContestGuardTest, ASecondLoggerOnTheSameContestIsRefused) {
  ASSERT_NO_FATAL_FAILURE(startAtForm());
  auto first = std::move(pty);
  start({"JUNI"});
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  expectRefused("bereits in einem anderen Logger");
  EXPECT_EQ(readFile(dir / "juni.dat"), kNewStationFile);

  // The first one goes on logging, and once it has ended the contest opens again.
  pty = std::move(first);
  ASSERT_NO_FATAL_FAILURE(enterItem("dl1aaa", 8, "DL1AAA"));
  pty->write(keys::kF1);
  ASSERT_TRUE(pty->waitForTextAt(8, 22, "Laufende Nummer : 002"));
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(), 0);
  start({"juni"});
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  EXPECT_TRUE(pty->waitForText(kPrinterQuestion)) << pty->dump();
}

// Two loggers set up the same new contest at once: the second is told at
// once, before any question, that the contest is open in the other, and the
// first makes its files undisturbed.
TEST_F(ContestGuardTest, TwoLoggersSettingUpOneNewContestMeetAtTheStart) {
  start({"juni"});
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  ASSERT_TRUE(pty->waitForText(kLocatorPrompt));
  auto first = std::move(pty);
  start({"juni"});
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  expectRefused("bereits in einem anderen Logger");
  pty = std::move(first);
  ASSERT_NO_FATAL_FAILURE(answerNewContest());
  ASSERT_NO_FATAL_FAILURE(answerSettings());
  ASSERT_NO_FATAL_FAILURE(waitForForm());
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(), 0);
  EXPECT_EQ(readFile(dir / "juni.dat"), kNewStationFile);
  EXPECT_EQ(entries(), (std::set<std::string>{"juni.dat", "juni.log"}));
}

// An editor's save or a sync tool renames a new file over the running
// contest's log: a second logger is still kept out, and the running one reads
// the new log at its next commit, says so and logs into it.
TEST_F(ContestGuardTest, ALogReplacedByRenameKeepsASecondLoggerOut) {
  ASSERT_NO_FATAL_FAILURE(startAtForm());
  const std::string edited =
      "Tarvik V3.2 - Contest-Logger\r\n" + test_support::record({.call = "DL1AAA", .points = "502"}) + "\r\n";
  writeFile(dir / "juni.log.neu", edited);
  fs::rename(dir / "juni.log.neu", dir / "juni.log");
  auto first = std::move(pty);
  start({"juni"});
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  expectRefused("bereits in einem anderen Logger");

  pty = std::move(first);
  ASSERT_NO_FATAL_FAILURE(enterItem("dl1aaa", 8, "DL1AAA"));
  pty->write(keys::kF1);
  ASSERT_TRUE(pty->waitForTextAt(8, 22, "Laufende Nummer : 003")) << pty->dump();
  EXPECT_TRUE(pty->screenContains("Logdatei ersetzt und neu gelesen: 1 Kontakt statt 0.")) << pty->dump();
  const std::string log = readFile(dir / "juni.log");
  ASSERT_TRUE(log.starts_with(edited));
  // The call was in the new log: the contact is a duplicate.
  EXPECT_TRUE(log.ends_with("   *\r\n")) << log;
  EXPECT_EQ(readFile(dir / "juni.dat"), "JO62QM\r\n2\r\n502\r\n \r\n \r\nDL1ABC\r\nb\r\n");
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(), 0);
  EXPECT_EQ(entries(), (std::set<std::string>{"juni.dat", "juni.log"}));
}

// A name with a byte that is no UTF-8 (typed in a Latin-1 shell): on a UTF-8
// terminal it is refused before any file is made; on an 8-bit terminal it is
// Latin-1, as the keys typed there are, and the contest keeps every letter.
TEST_F(ContestGuardTest, ANameIsReadInTheTerminalsSetOrRefused) {
  start({"j\xFCni"});
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  expectRefused("Der Name »j?ni« ist kein UTF-8");
  EXPECT_TRUE(entries().empty());

  SpawnOptions options = loggerOptions(dir, {"j\xFCni"});
  options.utf8 = false;
  pty = std::make_unique<VtermPty>(options);
  ASSERT_TRUE(pty->waitForText("Bitte irgendeine Taste dr"));
  pty->write(" ");
  ASSERT_NO_FATAL_FAILURE(answerNewContest());
  ASSERT_NO_FATAL_FAILURE(answerSettings());
  ASSERT_NO_FATAL_FAILURE(waitForForm());
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(), 0);
  EXPECT_EQ(entries(), (std::set<std::string>{"j\u00fcni.dat", "j\u00fcni.log"}));
}

// A log that lost its records (an editor's save gone wrong) holds its title
// line alone: the station file's count of 2 is not lowered behind the
// operator's back; the start names both numbers and Enter ends it with both
// files as they were.
TEST_F(ContestGuardTest, ALogShorterThanItsCountStopsTheStart) {
  const std::string titleOnly = "Tarvik V3.2 - Contest-Logger\r\n";
  writeFile(dir / "juni.dat", kStation);
  writeFile(dir / "juni.log", titleOnly);
  start({"juni"});
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  ASSERT_TRUE(pty->waitForText("Die Stationsdatei zählt 2 Kontakte, die Logdatei enthält nur 0."))
      << pty->dump();
  ASSERT_TRUE(pty->waitForText("Zählung auf 0 senken und weiter (j/N) ? "));
  pty->write(keys::kEnter);
  expectRefused("beide Dateien sind unverändert");
  EXPECT_EQ(readFile(dir / "juni.dat"), kStation);
  EXPECT_EQ(readFile(dir / "juni.log"), titleOnly);
}

// Root may write any file, so the test drops to an ordinary user when it runs
// as root.
TEST_F(ContestGuardTest, ALogThatMayNotBeWrittenIsRefusedAtTheStart) {
  putContest("juni");
  fs::permissions(dir / "juni.log", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  SpawnOptions options = loggerOptions(dir, {"juni"});
  if (::geteuid() == 0) {
    ::chown(dir.path().c_str(), 65534, 65534);
    ::chown((dir / "juni.dat").c_str(), 65534, 65534);
    options.argv.insert(options.argv.begin(),
                        {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
  }
  pty = std::make_unique<VtermPty>(options);
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  expectRefused("Datei »juni.log« konnte nicht zum Schreiben geöffnet werden");
  EXPECT_EQ(readFile(dir / "juni.log"), kLog);
  EXPECT_EQ(readFile(dir / "juni.dat"), kStation);
}

TEST_F(ContestGuardTest, OnlyRegularFilesAreContestFiles) {
  struct Case {
    const char* name;
    std::function<void(const ScratchDir&)> make;
    const char* file;
  };
  const Case cases[] = {
      {"a FIFO as the station file", [](const ScratchDir& d) { ::mkfifo((d / "juni.dat").c_str(), 0644); },
       "»juni.dat« konnte nicht geöffnet werden: Keine gewöhnliche"},
      {"a FIFO as the log",
       [](const ScratchDir& d) {
         writeFile(d / "juni.dat", kStation);
         ::mkfifo((d / "juni.log").c_str(), 0644);
       },
       "»juni.log« konnte nicht geöffnet werden: Keine gewöhnliche"},
      {"a device as the log",
       [](const ScratchDir& d) {
         writeFile(d / "juni.dat", kStation);
         fs::create_symlink("/dev/zero", d / "juni.log");
       },
       "»juni.log« konnte nicht geöffnet werden: Keine gewöhnliche"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove(e.path());
    c.make(dir);
    start({"juni"});
    ASSERT_NO_FATAL_FAILURE(leaveTitle());
    expectRefused(c.file);
  }
}

TEST_F(ContestGuardTest, AStationFileThatIsALinkStaysALinkAndKeepsItsMode) {
  fs::create_directory(dir / "ablage");
  writeFile(dir / "ablage" / "juni.dat", kStation);
  fs::permissions(dir / "ablage" / "juni.dat", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("ablage/juni.dat", dir / "juni.dat");
  writeFile(dir / "juni.log", kLog);
  start({"juni"});
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  ASSERT_NO_FATAL_FAILURE(answerSettings());
  ASSERT_NO_FATAL_FAILURE(waitForForm());
  ASSERT_NO_FATAL_FAILURE(enterItem("sp1ccc", 8, "SP1CCC"));
  ASSERT_NO_FATAL_FAILURE(enterItem("jo62rm", 16, "JO62RM"));
  pty->write(keys::kF1);
  ASSERT_TRUE(pty->waitForTextAt(8, 22, "Laufende Nummer : 004"));
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(), 0);
  EXPECT_TRUE(fs::is_symlink(dir / "juni.dat"));
  EXPECT_EQ(readFile(dir / "ablage" / "juni.dat"),
            test_support::stationFile({.ownLocator = "JO62QM", .ownCall = "DL1ABC", .group = "b"}, 3, 513));
  EXPECT_EQ(fs::status(dir / "ablage" / "juni.dat").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(entries(), (std::set<std::string>{"ablage", "juni.dat", "juni.log"}));
}

// A name of the longest length keeps both extensions whole; a longer one is
// refused before the dialog, never cut.
TEST_F(ContestGuardTest, ANameOfFortyKeepsItsExtensionsALongerOneIsRefused) {
  const std::string name(40, 'k');
  start({name + "k"});
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  expectRefused("ist zu lang");
  EXPECT_TRUE(entries().empty());
  start({name});
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  ASSERT_NO_FATAL_FAILURE(answerNewContest());
  ASSERT_NO_FATAL_FAILURE(answerSettings());
  ASSERT_NO_FATAL_FAILURE(waitForForm());
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(), 0);
  EXPECT_EQ(entries(), (std::set<std::string>{name + ".dat", name + ".log"}));
}

// Two loggers started at once on one new contest, named in two letter cases:
// one sets it up, the other is told before any question that the contest is
// open in the other; one contest, never two.
TEST_F(ContestGuardTest, TwoLoggersOnOneNewNameInTwoCasesMakeOneContest) {
  for (const auto& [a, b] : {std::pair{"neu", "NEU"}, std::pair{"NEU", "neu"}}) {
    SCOPED_TRACE(std::string(a) + " and " + b);
    std::unique_ptr<VtermPty> loggers[2] = {std::make_unique<VtermPty>(loggerOptions(dir, {a})),
                                            std::make_unique<VtermPty>(loggerOptions(dir, {b}))};
    for (auto& logger : loggers) ASSERT_TRUE(logger->waitForTextAt(22, 23, kTitlePrompt));
    for (auto& logger : loggers) logger->write(" ");
    constexpr std::string_view kRefused = "bereits in einem anderen Logger";
    int setUp = -1;
    for (int i = 0; i < 2; ++i) {
      VtermPty& logger = *loggers[i];
      ASSERT_TRUE(logger.waitFor(
          [&] { return logger.screenContains(kLocatorPrompt) || logger.screenContains(kRefused); },
          "the locator prompt or the refusal"));
      if (logger.screenContains(kLocatorPrompt)) setUp = setUp == -1 ? i : 2;
    }
    ASSERT_TRUE(setUp == 0 || setUp == 1) << "both set the contest up";
    pty = std::move(loggers[setUp]);
    EXPECT_EQ(loggers[1 - setUp]->waitExit(), 1);
    ASSERT_NO_FATAL_FAILURE(answerNewContest());
    ASSERT_NO_FATAL_FAILURE(answerSettings());
    ASSERT_NO_FATAL_FAILURE(waitForForm());
    pty->write(keys::kAltF10);
    EXPECT_EQ(pty->waitExit(), 0);
    const std::string name = setUp == 0 ? a : b;
    EXPECT_EQ(entries(), (std::set<std::string>{name + ".dat", name + ".log"}));
    for (const char* file : {".dat", ".log"}) fs::remove(dir / (name + file));
  }
}

// At the prompt an empty name, and one too long for a contest name, are
// asked again; nothing typed is cut.
TEST_F(ContestGuardTest, AnEmptyOrTooLongNameIsAskedAgain) {
  start({});
  ASSERT_NO_FATAL_FAILURE(leaveTitle());
  ASSERT_NO_FATAL_FAILURE(answer(kNamePrompt, ""));
  ASSERT_NO_FATAL_FAILURE(answer(kNamePrompt, std::string(41, 'j')));
  ASSERT_TRUE(pty->waitForText("Zu lang: ein Kontestname hat höchstens 40 Zeichen."));
  ASSERT_NO_FATAL_FAILURE(answer(kNamePrompt, "juni"));
  ASSERT_NO_FATAL_FAILURE(answerNewContest());
  ASSERT_NO_FATAL_FAILURE(answerSettings());
  ASSERT_NO_FATAL_FAILURE(waitForForm());
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(), 0);
  EXPECT_EQ(entries(), (std::set<std::string>{"juni.dat", "juni.log"}));
}

}  // namespace
}  // namespace e2e
