// The real exporter on the sample contest while each of its file operations
// fails in turn: reading the header file, the station file, the log and the
// country file, and writing, flushing and renaming the EDI and the ADIF file
// and the map. Every failure ends with the German message naming the file and
// status 1, and a file under the name .edi, .adi or .svg is always whole.
#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <string>

#include "tests/fault/fault_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vterm_pty.h"

namespace fault {
namespace {

void prepare(const test_support::ScratchDir& dir) {
  copySampleContest(dir);
  test_support::writeFile(dir / "kopf", "RName=Erika Mueller\n");
}

// The export in a folder of its own, or in `in` as an earlier run left it.
Outcome runExporter(const Injection& injection, const test_support::ScratchDir* in = nullptr) {
  test_support::ScratchDir own;
  const test_support::ScratchDir& dir = in != nullptr ? *in : own;
  if (in == nullptr) prepare(dir);
  test_support::SpawnOptions options;
  options.argv = {TARVIK_EXPORTER, "--header", "kopf", "--band", "144", "--contest-name", "Juni", "beispiel"};
  options.env = {{"SOURCE_DATE_EPOCH", "1718460000"}};
  return runLineProgram("exporter", options, dir, injection);
}

// An export killed at each of its file operations in turn leaves temporary
// files beside the contest; the next export removes them and writes whole
// files.
TEST(ExporterKilled, TheNextRunLeavesNoTemporaryFile) {
  const Outcome clean = runExporter(Injection{});
  ASSERT_EQ(clean.status, 0) << clean.message;
  int left = 0;
  for (long n = 1; n <= static_cast<long>(clean.trace.size()); ++n) {
    const TraceEntry& planned = clean.trace[static_cast<std::size_t>(n - 1)];
    SCOPED_TRACE("killed at operation " + std::to_string(n) + ": " + planned.op + " " + planned.path);
    test_support::ScratchDir dir;
    prepare(dir);
    ASSERT_EQ(runExporter(Injection{n, 0, planned.op, planned.path, true}, &dir).status, 128 + SIGKILL);
    left += static_cast<int>(temporaryFiles(dir.path()).size());
    const Outcome next = runExporter(Injection{}, &dir);
    EXPECT_EQ(next.status, 0) << next.message;
    EXPECT_EQ(temporaryFiles(dir.path()), std::vector<std::string>{});
    for (const char* name : {"beispiel.edi", "beispiel.adi", "beispiel.svg"}) {
      EXPECT_EQ(next.after.at(name), clean.after.at(name)) << name;
    }
  }
  EXPECT_GT(left, 0);
}

class ExporterFaultTest : public testing::TestWithParam<int> {};

TEST_P(ExporterFaultTest, EveryFailedOperationEndsWithItsMessageAndNeverHalfAFile) {
  const Outcome clean = runExporter(Injection{});
  ASSERT_EQ(clean.status, 0) << clean.message;
  ASSERT_TRUE(clean.after.contains("beispiel.edi") && clean.after.contains("beispiel.adi") &&
              clean.after.contains("beispiel.svg"));
  std::string operations;
  for (const TraceEntry& e : clean.trace) operations += e.op + " " + e.path + "\n";
  for (const char* step :
       {"kopf", "beispiel.log", "laender.dat", "beispiel.edi", "beispiel.adi", "beispiel.svg"}) {
    EXPECT_NE(operations.find(step), std::string::npos) << step << " not among\n" << operations;
  }
  failEachOperation(
      [&clean](const Injection& injection) {
        Outcome run = runExporter(injection);
        for (const char* name : {"beispiel.edi", "beispiel.adi", "beispiel.svg"}) {
          auto found = run.after.find(name);
          if (found != run.after.end()) {
            EXPECT_EQ(found->second, clean.after.at(name)) << name << " is not whole";
          }
        }
        return run;
      },
      GetParam());
}

std::string errorName(const testing::TestParamInfo<int>& param) { return errnoName(param.param); }

INSTANTIATE_TEST_SUITE_P(Errors, ExporterFaultTest, testing::Values(ENOSPC, EIO, EACCES), errorName);

}  // namespace
}  // namespace fault
