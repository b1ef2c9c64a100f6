// The rig on the headless console, against a real rigctld (hamlib's dummy
// rig) tuned with rigctl: its frequency and mode in the form's row, stamped
// on the record at F1, the warning while it is outside the contest's band,
// a rig that goes away and comes back, a setting not understood, and an idle
// form that hands the terminal nothing while the rig does not change.
#include "logger/rig_form.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "contest/contest_file.h"
#include "contest/log_record.h"
#include "logger/position.h"
#include "logger_fixture.h"
#include "tests/support/english_messages.h"
#include "tests/support/eventually.h"
#include "tests/support/rigctld_daemon.h"

// hamlib 4.5 keeps 752 bytes of each open of its NET rigctl model in a place
// the next open takes over, so a rig taken up again leaves those of the open
// before; the leak checker is not to count hamlib's own.
extern "C" const char* __lsan_default_suppressions() { return "leak:libhamlib.so\n"; }

namespace logger {
namespace {

using namespace std::chrono_literals;
using test_support::eventually;
using test_support::readFile;

constexpr std::uint8_t kYellow = 0x0E, kLightRed = 0x0C;

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class RigFormTest : public testing::ContestFixture {
 protected:
  test_support::RigctldDaemon rigctld{scratch};

  void TearDown() override {
    st = LoggerState{};  // the rig ends before its daemon
    ContestFixture::TearDown();
  }

  // A new contest with the rigctld tuned to `hz` and `mode` set as its rig;
  // `band` is the contest file's (none when empty).
  void startWithRig(std::int64_t hz, const char* mode, const std::string& band = "") {
    ASSERT_TRUE(rigctld.start()) << rigctld.log();
    ASSERT_TRUE(rigctld.tune(hz, mode, 2400)) << rigctld.log();
    if (!band.empty()) test_support::writeFile(dir / "juni.ini", contest::contestFileText({{"band", band}}));
    setenv("TARVIK_RIG", rigctld.setting().c_str(), 1);
    startContest();
    startRig(con, st);
    ASSERT_NE(st.position.rig, nullptr);
  }

  // The form's row of the rig from the label's column (3), as it stands.
  std::string rigRow() const {
    return con.rowText(kFormWindow.top + kRigRow - 1)
        .substr(kFormWindow.left + 1, kValueColumn - 3 + kRigValueWidth);
  }
  std::string rigValue() const { return trimmed(rigRow().substr(kValueColumn - 3)); }
  std::uint8_t rigValueAttribute() const {
    return con.screen().at(kFormWindow.left + kValueColumn - 1, kFormWindow.top + kRigRow - 1).attr;
  }
  std::string message() const { return trimmed(messageRowText(con)); }

  // Idle passes until the form's value reads `text`.
  bool rigShows(const std::string& text) {
    return eventually([&] {
      noteRig(con, st);
      return rigValue() == text;
    });
  }

  std::string lastRecord() const {
    std::string log = readFile(st.logFileName);
    log.resize(log.size() - 2);
    return log.substr(log.rfind("\r\n") + 2);
  }
};

TEST_F(RigFormTest, TheFormShowsFrequencyAndModeAndF1StampsThem) {
  ASSERT_NO_FATAL_FAILURE(startWithRig(144'300'000, "USB"));
  ASSERT_TRUE(rigShows("144.300,0 USB")) << rigRow();
  EXPECT_EQ(rigRow().substr(0, 23), "    Frequenz .......:  ");
  EXPECT_EQ(rigValueAttribute(), kYellow);
  type({"DL1ABC", "59", "59012", "JN58TD"});
  updateClock(con, st);
  const std::string withoutRig = buildLogRecord(st.currentQso);
  commit();
  const std::string record = lastRecord();
  // Every reader of the columns up to the mark reads the record as before.
  EXPECT_EQ(contest::withoutRigColumns(record), std::string(withoutRig).append(71 - withoutRig.size(), ' '));
  EXPECT_EQ(contest::pieceOf(record, contest::kRecord.rig), "  144300S");
  EXPECT_EQ(record.size(), contest::kRecord.maxLength);
  // The record on top without the rig's columns, which the row has no room
  // for; the rig's row stands in the form drawn anew.
  EXPECT_EQ(
      trimmed(con.rowText(kFormWindow.top + kRecordRow - 1).substr(kFormWindow.left + kRecordColumn - 2)),
      trimmed(withoutRig));
  EXPECT_EQ(rigValue(), "144.300,0 USB");
  ASSERT_TRUE(rigctld.tune(432'200'000, "CW", 500));
  ASSERT_TRUE(rigShows("432.200,0 CW")) << rigRow();
}

// The contest's band is its contest file's, else the band of the first
// contact logged with a rig. Outside it the message row warns and the value
// turns red; F1 still logs the contact with its frequency; back in the band
// the warning goes.
struct BandCase {
  const char* name;
  const char* band;   // the contest file's; "" for none
  bool warnsAtStart;  // at 432 MHz before any contact
};

class RigBandTest : public RigFormTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(RigBandTest, OutsideTheContestsBandTheMessageRowWarnsAndF1StillLogs) {
  const BandCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startWithRig(432'200'000, "CW", c.band));
  ASSERT_TRUE(rigShows("432.200,0 CW"));
  EXPECT_EQ(message(), c.warnsAtStart ? "Rig auf 432 MHz, der Kontest ist 144 MHz" : "");
  if (!c.warnsAtStart) {
    // The first contact logged with the rig gives the band.
    ASSERT_TRUE(rigctld.tune(144'300'000, "USB", 2400));
    ASSERT_TRUE(rigShows("144.300,0 USB"));
    type({"DL1ABC", "59", "59012", "JN58TD"});
    commit();
    ASSERT_TRUE(rigctld.tune(432'200'000, "CW", 500));
    ASSERT_TRUE(rigShows("432.200,0 CW"));
  }
  EXPECT_EQ(message(), "Rig auf 432 MHz, der Kontest ist 144 MHz");
  EXPECT_EQ(rigValueAttribute(), kLightRed);
  type({"OK1KPA", "599", "599020", "JO70FD"});
  commit();
  EXPECT_EQ(contest::pieceOf(lastRecord(), contest::kRecord.rig), "  432200C");
  // The form drawn anew: the warning stands again while the rig stays there.
  noteRig(con, st);
  EXPECT_EQ(message(), "Rig auf 432 MHz, der Kontest ist 144 MHz");
  ASSERT_TRUE(rigctld.tune(1'296'200'000, "USB", 2400));
  ASSERT_TRUE(rigShows("1296.200,0 USB"));
  EXPECT_EQ(message(), "Rig auf 1,3 GHz, der Kontest ist 144 MHz");
  ASSERT_TRUE(rigctld.tune(144'300'000, "USB", 2400));
  ASSERT_TRUE(rigShows("144.300,0 USB"));
  EXPECT_EQ(message(), "");
  EXPECT_EQ(rigValueAttribute(), kYellow);
}

INSTANTIATE_TEST_SUITE_P(Bands, RigBandTest,
                         ::testing::Values(BandCase{"ContestFile", "144", true},
                                           BandCase{"FirstContactWithTheRig", "", false}),
                         [](const ::testing::TestParamInfo<BandCase>& param) {
                           return std::string(param.param.name);
                         });

// Another notice in the message row stays: the warning waits until the row
// is free again.
TEST_F(RigFormTest, TheWarningDoesNotTakeARowThatSaysSomethingElse) {
  ASSERT_NO_FATAL_FAILURE(startWithRig(144'300'000, "USB", "144"));
  ASSERT_TRUE(rigShows("144.300,0 USB"));
  showItemNotice(con, st, ItemKind::Call, "Kein Rufzeichen eingegeben: nichts geloggt.");
  ASSERT_TRUE(rigctld.tune(432'200'000, "CW", 500));
  ASSERT_TRUE(rigShows("432.200,0 CW"));
  EXPECT_EQ(message(), "Kein Rufzeichen eingegeben: nichts geloggt.");
  clearItemNotice(con, st, ItemKind::Call);
  noteRig(con, st);
  EXPECT_EQ(message(), "Rig auf 432 MHz, der Kontest ist 144 MHz");
}

// A rig that goes away is a notice and "aus" on the form; contacts are logged
// without a frequency; the rig started again is taken up without a key, and
// a warning of its band then takes the row from the word that it is back.
TEST_F(RigFormTest, ARigThatGoesAwayIsANoticeAndIsTakenUpAgain) {
  ASSERT_NO_FATAL_FAILURE(startWithRig(144'300'000, "USB", "144"));
  ASSERT_TRUE(rigShows("144.300,0 USB"));
  rigctld.kill();
  ASSERT_TRUE(rigShows("aus"));
  EXPECT_EQ(message(),
            "Rig abgeschaltet: keine Verbindung (127.0.0.1:" + std::to_string(rigctld.port()) + ")");
  type({"DL1ABC", "59", "59012", "JN58TD"});
  updateClock(con, st);
  const std::string withoutRig = buildLogRecord(st.currentQso);
  commit();
  EXPECT_EQ(lastRecord(), withoutRig);
  ASSERT_TRUE(rigctld.start()) << rigctld.log();
  ASSERT_TRUE(rigctld.tune(144'300'000, "USB", 2400));
  ASSERT_TRUE(eventually(
      [&] {
        noteRig(con, st);
        return rigValue() == "144.300,0 USB";
      },
      15s))
      << rigRow();
  EXPECT_EQ(message(), "Rig wieder verbunden");
  ASSERT_TRUE(rigctld.tune(432'200'000, "CW", 500));
  ASSERT_TRUE(rigShows("432.200,0 CW"));
  EXPECT_EQ(message(), "Rig auf 432 MHz, der Kontest ist 144 MHz");
}

TEST_F(RigFormTest, ASettingNotUnderstoodIsANoticeAndTheFormStaysAsWithoutARig) {
  startContest();
  const units::Screen plain = con.screen();
  const int messageRow = kFormWindow.top + logger::kMessageRow - 1;
  for (const char* setting : {"rigctld:irgendwo", "hamlib:eins:/dev/ttyUSB0", "rotctld:127.0.0.1:4533"}) {
    SCOPED_TRACE(setting);
    setenv("TARVIK_RIG", setting, 1);
    drawEntryForm(con, st);
    startRig(con, st);
    EXPECT_EQ(st.position.rig, nullptr);
    EXPECT_EQ(message().rfind("TARVIK_RIG nicht verstanden", 0), 0u) << message();
    for (int row = 1; row <= units::kRows; ++row) {
      for (int column = 1; column <= units::kColumns && row != messageRow; ++column)
        ASSERT_EQ(con.screen().at(column, row), plain.at(column, row)) << column << "," << row;
    }
  }
}

// In English the row's label fills the German one's 21 columns and the
// warning reads in English.
TEST_F(RigFormTest, InEnglishTheLabelFitsItsColumns) {
  test_support::EnglishMessages english;
  ASSERT_NO_FATAL_FAILURE(startWithRig(432'200'000, "CW", "144"));
  ASSERT_TRUE(rigShows("432.200,0 CW"));
  EXPECT_EQ(rigRow().substr(0, kValueColumn - 3), "    Frequency ......:  ");
  EXPECT_EQ(message(), "Rig on 432 MHz, the contest is on 144 MHz");
}

// While the rig tells the same, the idle passes change nothing on the
// screen, so the terminal gets nothing; a new frequency is drawn.
TEST_F(RigFormTest, AnIdleFormHandsTheTerminalNothingWhileTheRigDoesNotChange) {
  ASSERT_NO_FATAL_FAILURE(startWithRig(144'300'000, "USB"));
  ASSERT_TRUE(rigShows("144.300,0 USB"));
  con.present();
  const int presents = backend.presents();
  // Over more than two of the rig's polls.
  const auto end = std::chrono::steady_clock::now() + 2500ms;
  while (std::chrono::steady_clock::now() < end) {
    noteRig(con, st);
    con.present();
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(backend.presents(), presents);
  ASSERT_TRUE(rigctld.tune(144'310'000, "USB", 2400));
  ASSERT_TRUE(rigShows("144.310,0 USB"));
  con.present();
  EXPECT_EQ(backend.presents(), presents + 1);
}

}  // namespace
}  // namespace logger
