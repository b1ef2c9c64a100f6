// The real logger with a real rigctld (hamlib's dummy rig) and rotctld: the
// form shows the rig's frequency and mode, contacts on 144 MHz carry them in
// the record's columns 72-80, the rig moved to 432 MHz with rigctl is warned
// of in the message row and F1 still logs; the exporter's ADIF of that log
// has each contact's FREQ and MODE and its check names the 432 MHz contact.
#include <gtest/gtest.h>

#include "contest/log_record.h"
#include "tests/support/logger_pty.h"
#include "tests/support/rigctld_daemon.h"
#include "tests/support/rotctld_daemon.h"

namespace e2e {

using namespace test_support;  // the shared test support as this folder's own
namespace {

// Screen positions: the rig's row is the form's row 11, the message row 22.
constexpr int kRigScreenRow = 12, kRigLabelColumn = 4, kRigValueColumn = 27, kRigMessageRow = 23;

class LoggerRigTest : public LoggerTest {
 protected:
  RigctldDaemon rigctld{dir};
  RotctldDaemon rotctld{dir};

  // The records of the log, the title line left out.
  std::vector<std::string> records() const {
    std::vector<std::string> lines;
    const std::string log = readFile(dir / "juni.log");
    for (std::size_t at = log.find("\r\n") + 2, end; (end = log.find("\r\n", at)) != std::string::npos;
         at = end + 2)
      lines.push_back(log.substr(at, end - at));
    return lines;
  }
};

TEST_F(LoggerRigTest, TheRigsFrequencyOnTheFormInTheLogAndInTheExports) {
  ASSERT_TRUE(rigctld.start()) << rigctld.log();
  ASSERT_TRUE(rotctld.start()) << rotctld.log();
  ASSERT_TRUE(rigctld.tune(144'300'000, "USB", 2400)) << rigctld.log();
  ASSERT_NO_FATAL_FAILURE(startAtForm(
      {{"TARVIK_RIG", rigctld.setting()}, {"TARVIK_ROTATOR", rotctld.setting()}, {"TARVIK_CALLS", ""}}));
  ASSERT_TRUE(pty->waitForTextAt(kRigValueColumn, kRigScreenRow, "144.300,0 USB")) << pty->dump();
  EXPECT_EQ(pty->textAt(kRigLabelColumn, kRigScreenRow, 21), "    Frequenz .......:");
  ASSERT_TRUE(pty->waitForTextAt(50, 7, "Antenne: 0°"));
  ASSERT_NO_FATAL_FAILURE(typeContact({"dl1abc", "DL1ABC", "59", "59012", "jn58td", "JN58TD"}, 1));
  ASSERT_NO_FATAL_FAILURE(commit(2));
  ASSERT_TRUE(rigctld.tune(144'174'000, "CW", 500));
  ASSERT_TRUE(pty->waitForTextAt(kRigValueColumn, kRigScreenRow, "144.174,0 CW "));
  ASSERT_NO_FATAL_FAILURE(typeContact({"ok1kpa", "OK1KPA", "599", "599020", "jo70fd", "JO70FD"}, 2));
  ASSERT_NO_FATAL_FAILURE(commit(3));

  // Moved to 432 MHz by another program: the warning comes without a key.
  ASSERT_TRUE(rigctld.client({"F", "432200000"}).has_value());
  ASSERT_TRUE(pty->waitForTextAt(8, kRigMessageRow, "Rig auf 432 MHz, der Kontest ist 144 MHz"))
      << pty->dump();
  EXPECT_EQ(pty->textAt(kRigValueColumn, kRigScreenRow, 13), "432.200,0 CW ");
  ASSERT_NO_FATAL_FAILURE(typeContact({"sp3xyz", "SP3XYZ", "599", "599044", "jo82kj", "JO82KJ"}, 3));
  ASSERT_NO_FATAL_FAILURE(commit(4));
  ASSERT_TRUE(pty->waitForTextAt(8, kRigMessageRow, "Rig auf 432 MHz, der Kontest ist 144 MHz"));
  pty->write(keys::kAltF10);
  ASSERT_EQ(pty->waitExit(), 0);

  const std::vector<std::string> lines = records();
  ASSERT_EQ(lines.size(), 3u);
  const char* stamps[] = {"  144300S", "  144174C", "  432200C"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].size(), contest::kRecord.maxLength) << lines[i];
    EXPECT_EQ(contest::pieceOf(lines[i], contest::kRecord.rig), stamps[i]) << lines[i];
  }

  writeFile(dir / "laender.dat", readFile(std::filesystem::path(TARVIK_SOURCE_DIR) / "data" / "laender.dat"));
  SpawnOptions exportIt;
  exportIt.argv = {TARVIK_EXPORTER, "--band", "144", "--contest-name", "Test", "--no-map", "juni"};
  exportIt.workDir = dir.path().string();
  exportIt.env = {{"XDG_CONFIG_HOME", (dir / "config").string()}};
  const PipedResult exported = runPiped(exportIt);
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_NE(exported.out.find("QSO 003 SP3XYZ: Frequenz 432.200 MHz außerhalb des Kontest-Bands 144 MHz"),
            std::string::npos)
      << exported.out;
  const std::string adif = readFile(dir / "juni.adi");
  for (const char* fields :
       {"<BAND:2>2m <FREQ:7>144.300 <MODE:3>SSB ", "<BAND:2>2m <FREQ:7>144.174 <MODE:2>CW ",
        "<BAND:4>70cm <FREQ:7>432.200 <MODE:2>CW "})
    EXPECT_NE(adif.find(fields), std::string::npos) << fields << "\n" << adif;
}

}  // namespace
}  // namespace e2e
