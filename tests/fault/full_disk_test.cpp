// The real logger on a disk that is really full: its contest on a small tmpfs
// (mounted in a mount namespace of its own, so no root is needed) whose every
// page a filler holds, all but those the files have. The log's last page may
// still have room for the record while the station file needs a new one, or
// not. Either way the logger goes on and says in the message row whether the
// contact is logged; the files are copied out when it has ended. And the real
// exporter on a disk with room for its EDI file but not for its ADIF file,
// with a log of many blocks (its passes on threads of their own).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "contest/contest_files.h"
#include "contest/log_record.h"
#include "tests/support/contest_writer.h"
#include "tests/support/logger_pty.h"
#include "tests/support/record.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vterm_pty.h"

namespace fault {
namespace {

namespace fs = std::filesystem;
using test_support::VtermPty;
namespace keys = test_support::keys;

constexpr const char* kUnshare = "/usr/bin/unshare";

// $1 the folder to mount the tmpfs on, $2 where the files come from and go
// back to (with a listing of the disk); the rest is the logger's command line.
constexpr const char* kScript =
    "set -e; disk=\"$1\"; out=\"$2\"; shift 2; mount -t tmpfs -o size=256k none \"$disk\";"
    " cp \"$out\"/juni.dat \"$out\"/juni.log \"$disk\"; cd \"$disk\";"
    " dd if=/dev/zero of=filler bs=4096 2>/dev/null || true; set +e; \"$@\"; status=$?;"
    " cp juni.dat juni.log \"$out\"; ls > \"$out\"/listing; exit $status";

bool mountNamespaces() {
  return fs::exists(kUnshare) && std::system("/usr/bin/unshare -rm true >/dev/null 2>&1") == 0;
}

std::string record(int k) {
  return test_support::record({.date = "15.06.2024",
                               .time = "14:01",
                               .call = "DL" + std::to_string(k % 10) + "ABC",
                               .sent = "59" + contest::serialText(k),
                               .received = "59011",
                               .locator = "JN58TD",
                               .points = "502"});
}

struct FullDiskCase {
  const char* name;
  int records;         // in the log before: 1 leaves room in its page, 58 (4032 bytes) none for 69 more
  bool logged;         // the record fits into the log's last page
  const char* notice;  // UTF-8
  int status;          // at Alt+F10: the station file that could not follow is told
};

class FullDiskTest : public testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDiskTest, TheLoggerGoesOnAndSaysWhetherTheContactIsLogged) {
  if (!mountNamespaces()) GTEST_SKIP() << "no mount namespace for a small tmpfs (unshare -rm)";
  const FullDiskCase& c = GetParam();
  test_support::ScratchDir dir;
  fs::create_directory(dir / "disk");
  std::string log = contest::kTitleLine + "\r\n";
  for (int k = 1; k <= c.records; ++k) log += record(k) + "\r\n";
  const std::string station = test_support::stationFile(
      {.ownLocator = "JO62QM", .ownCall = "DL1ABC", .group = "b"}, c.records, 502 * c.records);
  test_support::writeFile(dir / "juni.log", log);
  test_support::writeFile(dir / "juni.dat", station);

  test_support::SpawnOptions options = test_support::loggerOptions(dir, {"juni"}, {{"TARVIK_CALLS", ""}});
  options.argv = {
      kUnshare,      "-rm", "sh", "-c", kScript, "sh", (dir / "disk").string(), dir.path().string(),
      TARVIK_LOGGER, "juni"};
  VtermPty pty(options);
  ASSERT_TRUE(pty.waitForTextAt(22, 23, test_support::kTitlePrompt));
  pty.write(" ");
  ASSERT_TRUE(pty.waitForText(test_support::kPrinterQuestion));
  pty.write("n");
  ASSERT_TRUE(pty.waitForText(test_support::kUtQuestion));
  pty.write("n");
  ASSERT_TRUE(pty.waitForTextAt(8, 21, test_support::kInputLabel));
  pty.write("g4xyz\r59\r57011\rjo62rn\r");
  ASSERT_TRUE(pty.waitForTextAt(27, test_support::kLocatorRow, "JO62RN"));
  pty.write(keys::kF1);
  ASSERT_TRUE(pty.waitForText(c.notice));
  const std::string serial = contest::serialText(c.records + (c.logged ? 2 : 1));
  EXPECT_EQ(pty.textAt(8, 22, 21), "Laufende Nummer : " + serial);
  // A contact that is not logged stays on the form.
  EXPECT_EQ(pty.textAt(27, test_support::kCallRow, 5) == "G4XYZ", !c.logged);
  pty.write(keys::kAltF10);
  EXPECT_EQ(pty.waitExit(), c.status) << pty.dump();

  const std::string after = test_support::readFile(dir / "juni.log");
  EXPECT_EQ(after.size(), log.size() + (c.logged ? 69 : 0));
  EXPECT_TRUE(after.starts_with(log));
  // The station file stayed as it was: the log is what the next start reads.
  EXPECT_EQ(test_support::readFile(dir / "juni.dat"), station);
  contest::StationData resumed;
  contest::LogTable table;
  contest::allocateLogTable(table, 1'000'000);
  contest::resumeContestFiles((dir / "juni.dat").string(), (dir / "juni.log").string(), resumed, table);
  EXPECT_EQ(resumed.entryCounter, c.records + (c.logged ? 2 : 1));
  // No temporary file of a failed write is left on the disk.
  EXPECT_EQ(test_support::readFile(dir / "listing"), "filler\njuni.dat\njuni.log\n");
}

const FullDiskCase kFullDisks[] = {
    {"LogHasRoom", 1, true, "geloggt; Stationsdatei noch nicht: Kein Platz mehr auf dem Datenträger", 1},
    {"LogFull", 58, false, "nicht geloggt: Kein Platz mehr auf dem Datenträger (juni.log)", 0},
};

INSTANTIATE_TEST_SUITE_P(Disks, FullDiskTest, testing::ValuesIn(kFullDisks),
                         test_support::caseName<FullDiskCase>);

// The exporter in `folder` (a tmpfs of `diskBytes` there when given), its
// output and status in `out`.
constexpr const char* kExportScript =
    "set -e; disk=\"$1\"; out=\"$2\"; size=\"$3\"; shift 3;"
    " if [ \"$size\" != 0 ]; then mount -t tmpfs -o size=\"$size\" none \"$disk\"; fi;"
    " cp \"$out\"/juni.dat \"$out\"/juni.log \"$out\"/laender.dat \"$out\"/kopf \"$disk\"; cd \"$disk\"; set "
    "+e;"
    " \"$@\" > \"$out\"/stdout 2> \"$out\"/stderr; status=$?;"
    " for f in juni.edi juni.adi juni.svg; do [ -f $f ] && cp $f \"$out\"/got-$f; done;"
    " ls > \"$out\"/listing; exit $status";

int exportOn(const test_support::ScratchDir& dir, const std::string& disk, std::size_t diskBytes) {
  const std::vector<std::string> args = {kUnshare,
                                         "-rm",
                                         "sh",
                                         "-c",
                                         kExportScript,
                                         "sh",
                                         disk,
                                         dir.path().string(),
                                         std::to_string(diskBytes),
                                         TARVIK_EXPORTER,
                                         "--header",
                                         "kopf",
                                         "--band",
                                         "144",
                                         "--contest-name",
                                         "Juni",
                                         "juni"};
  std::string command = "LC_ALL=C SOURCE_DATE_EPOCH=1718460000";
  for (const std::string& arg : args) {
    std::string quoted = "'";
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += " " + quoted + "'";
  }
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A full disk in the middle of the ADIF file, the first pass's: the check
// still sees every record and the EDI file is written whole, the ADIF file
// is named, nothing half written stays.
TEST(ExporterFullDiskTest, TheAdifFileDoesNotFitTheEdiFileIsWholeAndTheCheckComplete) {
  if (!mountNamespaces()) GTEST_SKIP() << "no mount namespace for a small tmpfs (unshare -rm)";
  test_support::ScratchDir dir;
  std::string log = contest::kTitleLine + "\r\n";
  constexpr int kRecords = 45000;  // about 3 MB: blocks enough for every thread of a pass
  for (int k = 1; k <= kRecords; ++k) log += record(k % 7 == 0 ? k : k % 500 + 1) + "\r\n";
  test_support::writeFile(dir / "juni.log", log);
  test_support::writeFile(
      dir / "juni.dat",
      test_support::stationFile({.ownLocator = "JO62QM", .ownCall = "DK0TV", .group = "b"}, kRecords));
  test_support::writeFile(dir / "laender.dat",
                          test_support::readFile(fs::path(TARVIK_SOURCE_DIR) / "data/laender.dat"));
  test_support::writeFile(dir / "kopf", "RName=Erika Mueller\nRCall=DK0TV\n");

  // The same export with room enough, for what it writes.
  fs::create_directory(dir / "roomy");
  ASSERT_EQ(exportOn(dir, (dir / "roomy").string(), 0), 0) << test_support::readFile(dir / "stderr");
  const std::string edi = test_support::readFile(dir / "got-juni.edi");
  const std::string report = test_support::readFile(dir / "stdout");
  const std::size_t adiSize = fs::file_size(dir / "got-juni.adi");
  fs::remove(dir / "got-juni.edi");
  fs::remove(dir / "got-juni.adi");
  fs::remove(dir / "got-juni.svg");
  ASSERT_GT(adiSize, 2 * edi.size());

  // Room for the contest's files and the EDI file, not for the ADIF file.
  fs::create_directory(dir / "disk");
  const std::size_t disk = log.size() + edi.size() + (1u << 20);
  ASSERT_LT(disk, log.size() + adiSize);
  EXPECT_EQ(exportOn(dir, (dir / "disk").string(), disk), 1);
  EXPECT_NE(test_support::readFile(dir / "stderr")
                .find("»juni.adi« konnte nicht geschrieben werden: Kein Platz mehr auf dem Datenträger"),
            std::string::npos)
      << test_support::readFile(dir / "stderr");
  EXPECT_EQ(test_support::readFile(dir / "got-juni.edi"), edi);
  EXPECT_FALSE(fs::exists(dir / "got-juni.adi"));
  // The check and the totals as with room enough; only the files written are not said.
  const std::string written = report.substr(report.rfind("Geschrieben: "));
  EXPECT_EQ(test_support::readFile(dir / "stdout") + written, report);
  EXPECT_EQ(test_support::readFile(dir / "listing"), "juni.dat\njuni.edi\njuni.log\nkopf\nlaender.dat\n");
}

}  // namespace
}  // namespace fault
