// A commit that fails at any one of its file steps: the steps are recorded
// during a clean commit, then each is failed in turn with each of a few errors.
// Every time the commit ends with a German message naming the file, neither
// file holds less than before, and a resume finds every logged contact with
// consecutive serial numbers and the score of its records.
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

  void expectNamedFailure(const Step& step, const Fault& fault) {
    try {
      commit();
      ADD_FAILURE() << "the commit reported success";
    } catch (const units::FatalError& e) {
      const std::string message = e.what();
      EXPECT_TRUE(message.starts_with(units::utf8ToCp437("Die Datei »") + step.path +
                                      units::utf8ToCp437("« konnte nicht ")))
          << message;
      EXPECT_TRUE(message.ends_with(units::utf8ToCp437(fault.reason))) << message;
    }
  }

  // Resumes the files into a fresh state and checks it against the log.
  void expectResumeMatchesLog() {
    std::vector<std::string> records = units::readLines(st.logFileName);
    records.erase(records.begin());
    ASSERT_GE(records.size(), 2u);
    ASSERT_LE(records.size(), 3u);
    contest::StationData resumed;
    contest::LogTable table;
    contest::allocateLogTable(table, 1'000'000);
    contest::resumeContestFiles(st.stationFileName, st.logFileName, resumed, table);
    const int count = static_cast<int>(records.size());
    EXPECT_EQ(resumed.entryCounter, count + 1);
    EXPECT_EQ(resumed.score, kScoreOfFirst[count]);
    for (int k = 1; k <= count; ++k) {
      EXPECT_EQ(table.entries[static_cast<std::size_t>(k - 1)], records[static_cast<std::size_t>(k - 1)]);
      EXPECT_EQ(sentSerial(records[static_cast<std::size_t>(k - 1)]), k);
    }
    contest::StationData stored = contest::loadStationFile(st.stationFileName);
    EXPECT_EQ(stored.entryCounter, count);
    EXPECT_EQ(stored.score, kScoreOfFirst[count]);
  }
};

TEST_F(CommitDurabilityTest, AFailureAtAnyStepLosesNothing) {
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
      Step step = steps[failing];
      step.path = logStep ? st.logFileName : st.stationFileName;
      int calls = 0;
      units::setFileFaultInjector([&calls, failing, &fault](units::FileOp, const std::string&) {
        return static_cast<std::size_t>(calls++) == failing ? fault.err : 0;
      });
      expectNamedFailure(step, fault);
      units::setFileFaultInjector(nullptr);

      // A failed append is taken back whole; once it is synced, the record stays.
      EXPECT_EQ(readFile(st.logFileName), logStep ? beforeLog : cleanLog);
      // The station file is the old one or the new one, never a part of either;
      // only a failure to flush the folder after the rename leaves the new one.
      const bool renamed = step.op == units::FileOp::FsyncDir;
      EXPECT_EQ(readFile(st.stationFileName), renamed ? cleanStation : beforeStation);
      EXPECT_EQ(std::distance(fs::directory_iterator(dir / folder), fs::directory_iterator()), 2);
      expectResumeMatchesLog();
    }
  }
}

}  // namespace
}  // namespace logger
