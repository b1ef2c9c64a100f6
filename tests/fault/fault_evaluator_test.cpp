// The real evaluator on the sample contest, its answers piped in as an
// operator's script would, while each of its file operations fails in turn:
// reading the country file, the station file and the log, and with the report
// on the printer (a file in the contest's folder) every write to it.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "tests/fault/fault_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vterm_pty.h"

namespace fault {
namespace {

using namespace std::chrono_literals;

struct Case {
  const char* name;
  const char* printerAnswer;  // "j": the report goes to the printer
  int err;
};

// The sample contest under lower-case names, which the evaluator finds from
// the upper-cased name it makes of what is typed.
void copySampleContest(const test_support::ScratchDir& dir) {
  const fs::path data = fs::path(TARVIK_SOURCE_DIR) / "data";
  for (const char* name : {"laender.dat", "beispiel.dat", "beispiel.log"}) {
    test_support::writeFile(dir / name, test_support::readFile(data / name));
  }
}

Outcome runEvaluator(const Case& c, const Injection& injection) {
  test_support::ScratchDir dir, traceDir;
  copySampleContest(dir);
  Outcome outcome;
  outcome.folder = fs::canonical(dir.path());
  outcome.before = snapshot(dir.path());
  test_support::SpawnOptions options;
  // The shell pipes the answers in and gives way to the evaluator.
  options.argv = {"/bin/sh", "-c", "printf '%s' \"$1\" | exec \"$0\"", TARVIK_EVALUATOR,
                  std::string("beispiel\n") + c.printerAnswer};
  options.workDir = dir.path().string();
  options.env = faultEnv(dir, traceDir / "trace", injection);
  options.env.emplace_back("TARVIK_PRINTER", "file:" + (dir / "drucker.prn").string());
  test_support::PipedResult result = test_support::runPiped(options, 10s);
  outcome.status = result.status;
  outcome.message = result.err;
  if (result.status == -1) outcome.driverError = "the evaluator hung; it wrote:\n" + result.out;
  outcome.after = snapshot(dir.path());
  outcome.trace = readTrace(traceDir / "trace", outcome.folder);
  return outcome;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string caseName(const testing::TestParamInfo<Case>& param) { return param.param.name; }

class EvaluatorFaultTest : public testing::TestWithParam<Case> {};

TEST_P(EvaluatorFaultTest, EveryFailedOperationEndsWithItsMessageAndStatusOne) {
  const Case c = GetParam();
  failEachOperation([&c](const Injection& injection) { return runEvaluator(c, injection); }, c.err);
}

INSTANTIATE_TEST_SUITE_P(Outputs, EvaluatorFaultTest,
                         testing::Values(Case{"ConsoleEnospc", "n", ENOSPC}, Case{"ConsoleEio", "n", EIO},
                                         Case{"ConsoleEacces", "n", EACCES},
                                         Case{"PrinterEnospc", "j", ENOSPC}, Case{"PrinterEio", "j", EIO},
                                         Case{"PrinterEacces", "j", EACCES}),
                         caseName);

}  // namespace
}  // namespace fault
