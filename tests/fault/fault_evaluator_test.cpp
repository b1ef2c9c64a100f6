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

struct Case {
  const char* name;
  const char* printerAnswer;  // "j": the report goes to the printer
  int err;
};

// The sample contest is under lower-case names, which the evaluator finds
// from the upper-cased name it makes of what is typed.
Outcome runEvaluator(const Case& c, const Injection& injection) {
  test_support::ScratchDir dir;
  copySampleContest(dir);
  test_support::SpawnOptions options;
  // The shell pipes the answers in and gives way to the evaluator.
  options.argv = {"/bin/sh", "-c", "printf '%s' \"$1\" | exec \"$0\"", TARVIK_EVALUATOR,
                  std::string("beispiel\n") + c.printerAnswer};
  options.env = {{"TARVIK_PRINTER", "file:" + (dir / "drucker.prn").string()}};
  return runLineProgram("evaluator", options, dir, injection);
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
