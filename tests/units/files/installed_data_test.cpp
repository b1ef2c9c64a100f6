// An installed program's data: the current folder's file wins in any letter
// case; only where it has none is the installed copy taken, and only a
// program running from its install folder counts as installed.
#include "units/files/installed_data.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/scratch_dir.h"

namespace units {
namespace {

namespace fs = std::filesystem;

class InstalledDataTest : public testing::Test {
 protected:
  test_support::ScratchDir scratch{"installed"};
  fs::path dir = scratch.path();
  fs::path previous;

  void SetUp() override {
    fs::create_directories(dir / "share" / "tarvik");
    fs::create_directories(dir / "work");
    previous = fs::current_path();
    fs::current_path(dir / "work");
  }
  void TearDown() override { fs::current_path(previous); }
  static void touch(const fs::path& file) { test_support::writeFile(file, "x\r\n"); }
  std::string datadir() const { return (dir / "share" / "tarvik").string(); }
};

TEST_F(InstalledDataTest, InstalledCopyOnlyWhereTheCurrentFolderHasNone) {
  EXPECT_EQ(installedCopyOf("laender.dat", datadir()), std::nullopt) << "none installed either";
  touch(dir / "share" / "tarvik" / "laender.dat");
  EXPECT_EQ(installedCopyOf("laender.dat", datadir()), datadir() + "/laender.dat");
  touch(dir / "work" / "LAENDER.DAT");
  EXPECT_EQ(installedCopyOf("laender.dat", datadir()), std::nullopt) << "the folder's own, in other case";
}

TEST_F(InstalledDataTest, ProgramCountsAsInstalledOnlyInItsOwnFolder) {
  fs::path exe = fs::canonical("/proc/self/exe");
  EXPECT_TRUE(runsFromFolder(exe.parent_path().string()));
  fs::create_directory_symlink(exe.parent_path(), dir / "link");
  EXPECT_TRUE(runsFromFolder((dir / "link").string())) << "links resolved";
  EXPECT_FALSE(runsFromFolder(datadir()));
  EXPECT_FALSE(runsFromFolder((dir / "missing").string()));
  EXPECT_FALSE(runsFromFolder(exe.parent_path().parent_path().string()));
}

}  // namespace
}  // namespace units
