// The temporary files of the durable writes: their names tell the writing
// process, and those of processes that are gone are removed at the next
// start, nothing else.
#include "units/files/temp_names.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/scratch_dir.h"
#include "units/files/file_io.h"

namespace units {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The number of a process that has ended and been reaped.
pid_t goneProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(TempNamesTest, ANameTellsItsWriter) {
  const struct {
    const char* entry;
    std::optional<pid_t> writer;
  } cases[] = {
      {"juni.dat.1234-7.tmp", 1234},
      {"JUNI.DAT.1234-7.tmp", 1234},  // the contest named in other letters
      {"juni.dat.tmp", std::nullopt},
      {"juni.dat.1234.tmp", std::nullopt},
      {"juni.dat.1234-.tmp", std::nullopt},
      {"juni.dat.-12-3.tmp", std::nullopt},
      {"juni.dat.0-1.tmp", std::nullopt},
      {"juni.dat.12a-1.tmp", std::nullopt},
      {"juni.dat.1234-7.tmp~", std::nullopt},
      {"juni.dat2.1234-7.tmp", std::nullopt},
      {"juni.log.1234-7.tmp", std::nullopt},
      {"juni.dat.99999999999-1.tmp", std::nullopt},  // no process number
  };
  for (const auto& c : cases) EXPECT_EQ(tempNameWriter(c.entry, "juni.dat"), c.writer) << c.entry;
  // The names this process makes are its own.
  const std::string made = tempNameFor("kontest/juni.dat");
  ASSERT_TRUE(made.starts_with("kontest/"));
  EXPECT_EQ(tempNameWriter(made.substr(8), "juni.dat"), ::getpid()) << made;
  EXPECT_NE(tempNameFor("juni.dat"), tempNameFor("juni.dat"));
}

class LeftoverTempsTest : public ::testing::Test {
 protected:
  test_support::ScratchDir scratch{"temps"};

  // A file of `name` last changed `age` ago.
  void put(const std::string& name, std::chrono::seconds age = 0s) const {
    test_support::writeFile(scratch / name, "halb");
    fs::last_write_time(scratch / name, fs::file_time_type::clock::now() - age);
  }

  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(scratch.path())) names.insert(e.path().filename().string());
    return names;
  }
};

TEST_F(LeftoverTempsTest, OnlyTheFilesOfWritersThatAreGoneGo) {
  const std::string gone = std::to_string(goneProcess());
  const std::string own = std::to_string(::getpid()), parent = std::to_string(::getppid());
  put("juni.dat");
  // Files of a killed run are an hour old: a process that took its number
  // again since is no writer of theirs either.
  put("juni.dat." + gone + "-1.tmp", 1h);
  put("JUNI.DAT." + gone + "-2.tmp", 1h);  // left by a start under the name in capitals
  put("juni.dat." + own + "-3.tmp");
  put("juni.dat." + parent + "-1.tmp");  // its writer still runs
  // A number taken again: the process under it started long after the file's
  // last change.
  put("juni.dat." + parent + "-2.tmp", 24h * 365 * 30);
  put("juni.log." + gone + "-1.tmp");  // another file's
  put("juni.dat.tmp");
  put("notizen.txt");
  fs::create_directory(scratch / ("juni.dat." + gone + "-4.tmp"));
  fs::create_symlink("notizen.txt", scratch / ("juni.dat." + gone + "-5.tmp"));

  EXPECT_EQ(removeLeftoverTemps({(scratch / "juni.dat").string()}), 3);
  EXPECT_EQ(entries(),
            (std::set<std::string>{"juni.dat", "juni.dat." + own + "-3.tmp", "juni.dat." + parent + "-1.tmp",
                                   "juni.log." + gone + "-1.tmp", "juni.dat.tmp", "notizen.txt",
                                   "juni.dat." + gone + "-4.tmp", "juni.dat." + gone + "-5.tmp"}));
  EXPECT_EQ(test_support::readFile(scratch / "notizen.txt"), "halb");
}

// A replace through a symbolic link writes beside the file it leads to, and
// that is where its leftovers are found; several files of one folder are
// swept together; a missing folder holds none.
TEST_F(LeftoverTempsTest, BesideTheFileALinkLeadsTo) {
  const std::string gone = std::to_string(goneProcess());
  fs::create_directory(scratch / "ablage");
  put("ablage/echt.dat");
  put("ablage/echt.dat." + gone + "-1.tmp", 1h);
  fs::create_symlink("ablage/echt.dat", scratch / "juni.dat");
  put("juni.dat." + gone + "-1.tmp", 1h);
  put("juni.log." + gone + "-1.tmp", 1h);
  EXPECT_EQ(removeLeftoverTemps({(scratch / "juni.dat").string(), (scratch / "juni.log").string()}), 3);
  EXPECT_FALSE(fs::exists(scratch / "ablage" / ("echt.dat." + gone + "-1.tmp")));
  EXPECT_TRUE(fs::exists(scratch / "ablage" / "echt.dat"));
  EXPECT_EQ(removeLeftoverTemps({(scratch / "fehlt" / "juni.dat").string()}), 0);
}

}  // namespace
}  // namespace units
