// A commit that fails at any one of its file steps: the steps are recorded
// during a clean commit, then each is failed in turn with each of a few errors.
// The logger goes on every time, the message row says whether the contact is
// logged, neither file holds less than before, no contact is logged twice, and
// a resume finds every logged contact with consecutive serial numbers and the
// score of its records.
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "contest/contest_files.h"
#include "logger/classify.h"
#include "logger/clock.h"
#include "logger/commit.h"
#include "logger/entry_form.h"
#include "logger/locator.h"
#include "logger_fixture.h"
#include "units/files/file_io.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace logger {
namespace {

namespace fs = std::filesystem;
using test_support::readFile;

struct Step {
  units::FileOp op;
  std::string path;
};

struct Fault {
  int err;
  const char* reason;  // UTF-8
};

constexpr Fault kFaults[] = {
    {ENOSPC, "Kein Platz mehr auf dem Datenträger"},
    {EIO, "Ein-/Ausgabefehler"},
    {EACCES, "Zugriff verweigert"},
};

// The score of the first n contacts of the fixture's contest, worked out by
// hand: 502 for DL1ABC in JN58TD, nothing for its duplicate, 5 for JO62QN.
constexpr int kScoreOfFirst[] = {0, 502, 502, 507};

// The serial number in a record's sent field (report of two digits first).
int sentSerial(const std::string& record) { return std::stoi(record.substr(39, 3)); }

class CommitDurabilityTest : public testing::ContestFixture {
 protected:
  std::string beforeLog, beforeStation;  // the files before the third commit
  std::string cleanLog, cleanStation;    // the files after a clean third commit

  void TearDown() override {
    units::setFileFaultInjector(nullptr);
    ContestFixture::TearDown();
  }

  // A contest in its own folder with two contacts (the second a duplicate) and
  // the third one entered, not yet committed.
  void prepare(const std::string& folder) {
    startContest(folder);
    type({"DL1ABC", "59", "59012", "JN58TD"});
    commit();
    type({"DL1ABC/P", "57"});
    commit();
    type({"OK1XYZ", "55", "JO62QN"});
    beforeLog = readFile(st.logFileName);
    beforeStation = readFile(st.stationFileName);
  }

  // The file steps of a clean third commit, and the files it leaves.
  std::vector<Step> recordCleanCommit() {
    prepare("clean");
    std::vector<Step> steps;
    units::setFileFaultInjector([&steps](units::FileOp op, const std::string& file) {
      steps.push_back({op, file});
      return 0;
    });
    commit();
    units::setFileFaultInjector(nullptr);
    cleanLog = readFile(st.logFileName);
    cleanStation = readFile(st.stationFileName);
    return steps;
  }

  // The next start as it would read the files now, on copies of them, so the
  // run's own files stay as they are.
  void expectNextStartMatchesLog(const std::string& copy) {
    const fs::path next = dir / copy;
    fs::create_directory(next);
    const std::string station = (next / "juni.dat").string(), log = (next / "juni.log").string();
    fs::copy_file(st.stationFileName, station);
    fs::copy_file(st.logFileName, log);
    std::vector<std::string> records = units::readLines(log);
    records.erase(records.begin());
    ASSERT_GE(records.size(), 2u);
    ASSERT_LE(records.size(), 3u);
    contest::StationData resumed;
    contest::LogTable table;
    contest::allocateLogTable(table, 1'000'000);
    contest::resumeContestFiles(station, log, resumed, table);
    const int count = static_cast<int>(records.size());
    EXPECT_EQ(resumed.entryCounter, count + 1);
    EXPECT_EQ(resumed.score, kScoreOfFirst[count]);
    for (int k = 1; k <= count; ++k) {
      EXPECT_EQ(table.entries[static_cast<std::size_t>(k - 1)], records[static_cast<std::size_t>(k - 1)]);
      EXPECT_EQ(sentSerial(records[static_cast<std::size_t>(k - 1)]), k);
    }
  }

  std::string messageRow() const { return con.rowText(23); }
};

// Every step of the commit failed in turn with each error: the logger goes
// on. A failure before the record is synced in the log leaves the log as it
// was and the contact on the form, "nicht geloggt" with the reason in the
// message row, and F1 again logs it once. A failure after it (the station
// file) counts the contact as logged, says so, and the station file is
// written by the retry. Each time the next start reads the files right.
TEST_F(CommitDurabilityTest, AFailureAtAnyStepKeepsTheContactOrLogsItOnce) {
  const std::vector<Step> steps = recordCleanCommit();
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(cleanLog, beforeLog + st.logTable.entries[2] + "\r\n");
  // The log is synced before the station file is touched.
  std::size_t firstStation = 0;
  while (firstStation < steps.size() && steps[firstStation].path == st.logFileName) ++firstStation;
  ASSERT_LT(firstStation, steps.size());
  for (std::size_t i = firstStation; i < steps.size(); ++i) EXPECT_EQ(steps[i].path, st.stationFileName);
  EXPECT_EQ(steps[firstStation - 1].op, units::FileOp::Close);

  for (const Fault& fault : kFaults) {
    for (std::size_t failing = 0; failing < steps.size(); ++failing) {
      const std::string folder = "fault-" + std::to_string(fault.err) + "-" + std::to_string(failing);
      SCOPED_TRACE(folder);
      prepare(folder);
      const bool logStep = failing < firstStation;
      int calls = 0;
      units::setFileFaultInjector([&calls, failing, &fault](units::FileOp, const std::string&) {
        return static_cast<std::size_t>(calls++) == failing ? fault.err : 0;
      });
      commit();
      units::setFileFaultInjector(nullptr);
      const std::string reason = units::utf8ToCp437(fault.reason);
      if (logStep) {
        // A failed append is taken back whole.
        EXPECT_EQ(readFile(st.logFileName), beforeLog);
        EXPECT_EQ(readFile(st.stationFileName), beforeStation);
        EXPECT_EQ(st.stationData.entryCounter, 3);
        EXPECT_EQ(st.currentQso.call, "OK1XYZ           ");
        EXPECT_NE(messageRow().find(units::utf8ToCp437("nicht geloggt: ") + reason), std::string::npos)
            << messageRow();
        expectNextStartMatchesLog("before-f1");
        commit();
        EXPECT_EQ(readFile(st.logFileName), cleanLog);
      } else {
        EXPECT_EQ(readFile(st.logFileName), cleanLog);
        EXPECT_EQ(st.stationData.entryCounter, 4);
        EXPECT_EQ(st.currentQso.call, "");
        EXPECT_NE(messageRow().find(units::utf8ToCp437("geloggt; Stationsdatei noch nicht: ") + reason),
                  std::string::npos)
            << messageRow();
        // The station file is the old one or the new one, never a part of
        // either; only a failure to flush the folder after the rename leaves
        // the new one.
        const bool renamed = steps[failing].op == units::FileOp::FsyncDir;
        EXPECT_EQ(readFile(st.stationFileName), renamed ? cleanStation : beforeStation);
        expectNextStartMatchesLog("before-retry");
        backend.setTime({2026, 6, 6, 14, 30, 5});
        retryStationFile(con, st);
        EXPECT_NE(messageRow().find("Stationsdatei nachgeholt."), std::string::npos) << messageRow();
      }
      EXPECT_EQ(readFile(st.stationFileName), cleanStation);
      EXPECT_FALSE(st.stationFileBehind);
      EXPECT_EQ(std::distance(fs::directory_iterator(dir / folder), fs::directory_iterator()), 2);
      fs::remove_all(dir / "before-f1");
      fs::remove_all(dir / "before-retry");
    }
  }
}

// A station file that cannot be written is tried again every few seconds
// while the logger idles, at the next commit and at the end; the end says
// when it still fails, and that the log holds every contact.
TEST_F(CommitDurabilityTest, AStationFileBehindIsWrittenAtTheNextChance) {
  prepare("behind");
  units::setFileFaultInjector(
      [this](units::FileOp, const std::string& file) { return file == st.stationFileName ? EIO : 0; });
  commit();
  ASSERT_TRUE(st.stationFileBehind);
  backend.setTime({2026, 6, 6, 14, 30, 5});
  retryStationFile(con, st);
  EXPECT_TRUE(st.stationFileBehind);
  EXPECT_THROW(catchUpStationFile(st), units::FatalError);
  type({"SP1AB", "59"});
  commit();  // still failing: both contacts are logged
  EXPECT_EQ(st.stationData.entryCounter, 5);
  try {
    catchUpStationFile(st);
    ADD_FAILURE() << "no message at the end";
  } catch (const units::FatalError& e) {
    EXPECT_NE(std::string(e.what()).find("Jeder Kontakt steht in der Logdatei"), std::string::npos);
  }
  units::setFileFaultInjector(nullptr);
  type({"SP2AB", "59"});
  commit();
  EXPECT_FALSE(st.stationFileBehind);
  EXPECT_TRUE(readFile(st.stationFileName).starts_with("JO62QM\r\n5\r\n"));
  EXPECT_NO_THROW(catchUpStationFile(st));
}

}  // namespace
}  // namespace logger
