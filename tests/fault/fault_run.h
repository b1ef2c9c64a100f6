// What the fault tests share: the real programs run with the preloaded fault
// injector (tests/fault/fault_preload.c) in a scratch folder of their own, its
// trace of the counted operations, the folder's files before and after a run,
// and the checks every failed operation must pass: status 1, a German message
// naming the file, nothing lost from any file (or, for a failure the program
// outlives, status 0 and the German reason told).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/support/vterm_pty.h"

namespace fault {

namespace fs = std::filesystem;

// Which counted operation fails and how; at 0 nothing fails. The operation
// and path are the clean run's for that number. With `kill` the program is
// killed (SIGKILL) at that operation instead.
struct Injection {
  long at = 0;
  int err = 0;
  std::string op, path;
  bool kill = false;
};

// One counted operation as the injector traced it; the path is relative to
// the run's folder ("." for the folder itself).
struct TraceEntry {
  long number = 0;
  std::string op, path;
  bool failed = false;
};

// The injector's settings for a program run in `dir`, tracing into `trace`.
test_support::Env faultEnv(const test_support::ScratchDir& dir, const fs::path& trace,
                           const Injection& injection);

std::vector<TraceEntry> readTrace(const fs::path& trace, const fs::path& folder);

// The regular files of a folder by name, with their whole content.
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const fs::path& dir);

// One run with or without an injected failure.
struct Outcome {
  fs::path folder;          // the run's folder, as the injector names it
  int status = -1;          // -1: it hung and was killed
  std::string message;      // what it wrote on standard error (UTF-8)
  std::string driverError;  // a screen the test did not expect, with the screen
  bool terminalRestored = true;
  Snapshot before, after;
  std::vector<TraceEntry> trace;
  long marked = 0;  // operations counted before the part under test began
  // Operations up to this one (0: none) are ones the program outlives.
  long survivable = 0;
};

using Scenario = std::function<Outcome(const Injection&)>;

// The sample contest of data/ (country file, station file and log) in `dir`.
void copySampleContest(const test_support::ScratchDir& dir);

// A line program run to its end in `dir`, which the caller has filled, with
// the injector's settings added to `options.env`: the folder before and
// after, the status, standard error and the trace. `program` names it where
// it hung.
Outcome runLineProgram(const char* program, test_support::SpawnOptions options,
                       const test_support::ScratchDir& dir, const Injection& injection);

// Fails, in turn, every operation the clean run counts after its `marked` ones
// with `err`, and checks each run. The clean run must succeed and count at
// least one such operation. An operation up to the clean run's `survivable`
// one, or one `survived` says yes to, is one the program outlives: it ends
// with status 0 and has told the German reason. `alsoCheck`, where given,
// looks at every faulted run beside the clean one.
void failEachOperation(const Scenario& scenario, int err,
                       const std::function<bool(const TraceEntry&)>& survived = {},
                       const std::function<void(const Outcome& run, const Outcome& clean)>& alsoCheck = {});

// The folder's temporary files of the programs' naming (NAME.<process>-<n>.tmp).
std::vector<std::string> temporaryFiles(const fs::path& dir);

// The German reason the programs give for the errno values the tests use.
std::string germanReason(int err);

// Spells an errno value for test names.
std::string errnoName(int err);

}  // namespace fault
