// The checks of one faulted run are made against the clean run of the same
// scenario: the same operation must be the one that failed, and a file the
// run replaced must be the complete file the clean run leaves.
#include "tests/fault/fault_run.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>

namespace fault {
namespace {

// Each byte passes through unsigned char because std::tolower is undefined for negative values
// other than EOF, which the UTF-8 bytes of a message would be where char is signed.
std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// A temporary file NAME.<process>-<n>.tmp is NAME.tmp in every run.
std::string sameInEveryRun(const std::string& name) {
  // Anchored at the end and needing both numbers: "juni.dat.4711-2.tmp" becomes "juni.dat.tmp",
  // while a plain "juni.dat.tmp" stays as it is. Without this, operations on temporary files could
  // not be compared between two runs.
  static const std::regex temp(R"(\.[0-9]+-[0-9]+\.tmp$)");
  return std::regex_replace(name, temp, ".tmp");
}

// The file an operation stands for: a temporary file for its target, the
// folder for any file in it (empty).
std::string fileNamed(const TraceEntry& entry) {
  // readTrace makes paths relative to the folder, so the folder itself arrives here as ".".
  if (entry.path == ".") return "";
  std::string name = fs::path(entry.path).filename().string();
  // Cuts the four bytes of ".tmp". The process and counter part is already gone through readTrace,
  // so "juni.dat.tmp" gives "juni.dat".
  if (name.ends_with(".tmp")) name.resize(name.size() - 4);
  return name;
}

// "Die Datei »NAME« konnte nicht ... werden: REASON", NAME the file of the
// failed operation (any contest file for an operation on the folder).
testing::AssertionResult namesTheFile(const std::string& message, const std::string& expected,
                                      const Outcome& clean, int err) {
  const std::string opening = "Die Datei \u00bb";
  std::size_t start = message.find(opening);
  std::size_t end = start == std::string::npos ? start : message.find("\u00ab", start);
  if (end == std::string::npos) return testing::AssertionFailure() << "no file named in: " << message;
  std::string named = message.substr(start + opening.size(), end - start - opening.size());
  std::string base = lowerCase(fs::path(named).filename().string());
  // An operation on the folder may be the look for the optional contest
  // file NAME.ini beside NAME.log, which need not be there.
  const std::string beside = fs::path(base).replace_extension(".log").string();
  const bool contestFile =
      fs::path(base).extension() == ".ini" && (clean.after.contains(beside) || clean.before.contains(beside));
  bool known = expected.empty() ? clean.after.contains(base) || clean.before.contains(base) || contestFile
                                : base == lowerCase(expected);
  if (!known)
    return testing::AssertionFailure() << "names " << named << ", not " << expected << ": " << message;
  std::string rest = message.substr(end);
  std::size_t says = rest.find("\u00ab konnte nicht ");
  std::size_t reason = rest.find(" werden: " + germanReason(err));
  if (says != 0 || reason == std::string::npos) {
    return testing::AssertionFailure()
           << "not the German message with \"" << germanReason(err) << "\": " << message;
  }
  return testing::AssertionSuccess();
}

// No file holds less than before: each grew at its end or stayed, or is the
// complete file of the clean run (a replace); a new file is one the clean run
// leaves too, or the one whose removal failed.
testing::AssertionResult nothingLost(const Outcome& run, const Outcome& clean, const TraceEntry& failed) {
  // Comparing whole contents with the clean run accepts a replaced file only when it is complete:
  // a half-written new version neither starts with the old bytes nor equals the clean result.
  for (const auto& [name, old] : run.before) {
    auto now = run.after.find(name);
    if (now == run.after.end()) return testing::AssertionFailure() << name << " is gone";
    auto complete = clean.after.find(name);
    bool whole = complete != clean.after.end() && now->second == complete->second;
    if (!now->second.starts_with(old) && !whole) {
      return testing::AssertionFailure() << name << " lost bytes:\nbefore: " << testing::PrintToString(old)
                                         << "\nafter:  " << testing::PrintToString(now->second);
    }
  }
  for (const auto& [name, content] : run.after) {
    // The snapshot keeps the real temporary name, the trace the shortened one, hence the
    // conversion before comparing. The prefix covers unlinkat too.
    bool refused = failed.op.starts_with("unlink") && failed.path == sameInEveryRun(name);
    if (!run.before.contains(name) && !clean.after.contains(name) && !refused) {
      return testing::AssertionFailure() << "left behind: " << name << " " << testing::PrintToString(content);
    }
  }
  return testing::AssertionSuccess();
}

std::string describe(const std::vector<TraceEntry>& trace) {
  std::ostringstream out;
  for (const TraceEntry& e : trace)
    out << e.number << " " << e.op << " " << e.path << (e.failed ? " FAIL" : "") << "\n";
  return out.str();
}

// `n` counts from 1, so operation n sits at index n - 1. The ASSERT macros leave only this
// function, so the caller's loop goes on with the next operation.
void checkFaultedRun(const Outcome& run, const Outcome& clean, long n, int err, bool survived) {
  const TraceEntry& planned = clean.trace[static_cast<std::size_t>(n - 1)];
  ASSERT_TRUE(run.driverError.empty()) << run.driverError;
  // Only operation n has to match the clean run's: after the failure the program may take another
  // path, and its trace may be shorter or longer.
  ASSERT_GE(run.trace.size(), static_cast<std::size_t>(n)) << describe(run.trace);
  const TraceEntry& failed = run.trace[static_cast<std::size_t>(n - 1)];
  ASSERT_TRUE(failed.failed && failed.op == planned.op && failed.path == planned.path) << describe(run.trace);
  if (survived) {
    EXPECT_EQ(run.status, 0) << run.message;
    EXPECT_NE(run.message.find(germanReason(err)), std::string::npos) << run.message;
  } else {
    EXPECT_EQ(run.status, 1) << run.message;
    EXPECT_TRUE(namesTheFile(run.message, fileNamed(planned), clean, err));
  }
  EXPECT_TRUE(run.terminalRestored);
  EXPECT_TRUE(nothingLost(run, clean, failed));
}

}  // namespace

test_support::Env faultEnv(const test_support::ScratchDir& dir, const fs::path& trace,
                           const Injection& injection) {
  return {{"LD_PRELOAD", TARVIK_FAULT_PRELOAD},
          {"TARVIK_FAULT_DIR", dir.path().string()},
          {injection.kill ? "TARVIK_FAULT_KILL_AT" : "TARVIK_FAULT_AT", std::to_string(injection.at)},
          {"TARVIK_FAULT_ERRNO", std::to_string(injection.err)},
          {"TARVIK_FAULT_TRACE", trace.string()}};
}

// The runs work on copies, so a failed write or cut never touches the source tree's data.
void copySampleContest(const test_support::ScratchDir& dir) {
  const fs::path data = fs::path(TARVIK_SOURCE_DIR) / "data";
  for (const char* name : {"laender.dat", "beispiel.dat", "beispiel.log"}) {
    test_support::writeFile(dir / name, test_support::readFile(data / name));
  }
}

Outcome runLineProgram(const char* program, test_support::SpawnOptions options,
                       const test_support::ScratchDir& dir, const Injection& injection) {
  // The trace gets a folder of its own; inside `dir` it would turn up in the snapshot as a file
  // left behind.
  test_support::ScratchDir traceDir;
  Outcome outcome;
  // The injector resolves its folder with realpath and writes resolved paths, so the folder must
  // be canonical here for readTrace to make them relative.
  outcome.folder = fs::canonical(dir.path());
  outcome.before = snapshot(dir.path());
  options.workDir = dir.path().string();
  test_support::Env env = faultEnv(dir, traceDir / "trace", injection);
  env.insert(env.end(), options.env.begin(), options.env.end());
  options.env = std::move(env);
  test_support::PipedResult result = test_support::runPiped(options, std::chrono::seconds(10));
  outcome.status = result.status;
  outcome.message = result.err;
  // A status of -1 is taken as a program that did not end in time; checkFaultedRun stops at the
  // driver error before it looks at anything else.
  if (result.status == -1)
    outcome.driverError = std::string("the ") + program + " hung; it wrote:\n" + result.out;
  outcome.after = snapshot(dir.path());
  outcome.trace = readTrace(traceDir / "trace", outcome.folder);
  return outcome;
}

std::vector<TraceEntry> readTrace(const fs::path& trace, const fs::path& folder) {
  std::vector<TraceEntry> entries;
  std::ifstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    TraceEntry e;
    std::string mark;
    // Fields are split at blanks, so the traced paths must contain none. On a line without " FAIL"
    // the last read finds nothing and `mark` stays empty.
    fields >> e.number >> e.op >> e.path >> mark;
    e.failed = mark == "FAIL";
    e.path = fs::path(e.path).lexically_relative(folder).string();
    e.path = sameInEveryRun(e.path);
    entries.push_back(e);
  }
  return entries;
}

// Takes the regular files directly in the folder, without descending; two hard links to one file
// appear as two entries.
Snapshot snapshot(const fs::path& dir) {
  Snapshot files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file())
      files[entry.path().filename().string()] = test_support::readFile(entry.path());
  }
  return files;
}

void failEachOperation(const Scenario& scenario, int err,
                       const std::function<bool(const TraceEntry&)>& survived,
                       const std::function<void(const Outcome& run, const Outcome& clean)>& alsoCheck) {
  const Outcome clean = scenario(Injection{});
  ASSERT_TRUE(clean.driverError.empty()) << clean.driverError;
  ASSERT_EQ(clean.status, 0) << clean.message;
  ASSERT_GT(static_cast<long>(clean.trace.size()), clean.marked) << describe(clean.trace);
  for (long n = clean.marked + 1; n <= static_cast<long>(clean.trace.size()); ++n) {
    const TraceEntry& planned = clean.trace[static_cast<std::size_t>(n - 1)];
    SCOPED_TRACE("operation " + std::to_string(n) + " of " + std::to_string(clean.trace.size()) + ": " +
                 planned.op + " " + planned.path + " fails with " + errnoName(err));
    Outcome run = scenario(Injection{n, err, planned.op, planned.path});
    checkFaultedRun(run, clean, n, err, n <= clean.survivable || (survived && survived(planned)));
    if (alsoCheck) alsoCheck(run, clean);
  }
}

std::vector<std::string> temporaryFiles(const fs::path& dir) {
  static const std::regex temp(R"(.*\.[0-9]+-[0-9]+\.tmp)");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (std::regex_match(name, temp)) names.push_back(name);
  }
  return names;
}

// These texts are searched for literally in the program's message. An errno tested anew needs its
// own case, since "?" stands for no real reason.
std::string germanReason(int err) {
  switch (err) {
    case ENOSPC:
      return "Kein Platz mehr auf dem Datentr\u00e4ger";
    case EIO:
      return "Ein-/Ausgabefehler";
    case EACCES:
      return "Zugriff verweigert";
    default:
      return "?";
  }
}

// Also forms part of the parameterized test names, which may hold only letters, digits and
// underscores.
std::string errnoName(int err) {
  switch (err) {
    case ENOSPC:
      return "ENOSPC";
    case EIO:
      return "EIO";
    case EACCES:
      return "EACCES";
    default:
      return std::to_string(err);
  }
}

}  // namespace fault
