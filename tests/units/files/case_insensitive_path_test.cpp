// Finding files whatever the letter case of each path component.
#include "units/files/case_insensitive_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tests/support/scratch_dir.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace units {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder tree whose names differ only in letter case, then asks
// findPathIgnoringCase for spellings that match exactly, by folding, twice or not at all. SetUp
// must run on a case-sensitive file system, or the paired names would collapse into one file.
class CaseInsensitivePathTest : public ::testing::Test {
 protected:
  test_support::ScratchDir scratch{"case"};
  // Declared after scratch because members initialise in order and this reads its path.
  std::string dir = scratch.path().string();

  void SetUp() override {
    fs::create_directories(dir + "/Kontest/Juni");
    for (const char* file : {"Kontest/Juni/juni.dat", "Kontest/Juni/JUNI.LOG", "Kontest/prüfung.dat",
                             "both.dat", "BOTH.DAT", "Twice.dat", "twice.DAT"}) {
      std::ofstream(dir + "/" + file) << "x";
    }
  }
};

TEST_F(CaseInsensitivePathTest, ResolvesEachComponent) {
  struct Case {
    std::string asked, found;
  };
  const Case cases[] = {
      {"/Kontest/Juni/juni.dat", "/Kontest/Juni/juni.dat"},  // exact
      {"/KONTEST/JUNI/JUNI.DAT", "/Kontest/Juni/juni.dat"},  // every component folded
      {"/kontest/juni/juni.log", "/Kontest/Juni/JUNI.LOG"},
      {"/KONTEST/PRÜFUNG.DAT", "/Kontest/prüfung.dat"},  // umlauts fold too
      {"/BOTH.DAT", "/BOTH.DAT"},                        // the exact one wins
      {"/both.dat", "/both.dat"},
      {"/KONTEST/MAI/MAI.DAT", "/Kontest/MAI/MAI.DAT"},  // the rest kept from the first miss
      {"/nix.dat", "/nix.dat"},
  };
  for (const Case& c : cases) {
    // Paths go in and come back as CP437, while SetUp made the files under UTF-8 names.
    EXPECT_EQ(findPathIgnoringCase(dir + utf8ToCp437(c.asked)), dir + utf8ToCp437(c.found)) << c.asked;
  }
}

TEST_F(CaseInsensitivePathTest, RelativePathsStartInTheCurrentFolder) {
  fs::path old = fs::current_path();
  fs::current_path(dir + "/Kontest");
  // The result stays relative: no current folder is put in front.
  EXPECT_EQ(findPathIgnoringCase("JUNI/Juni.Log"), "Juni/JUNI.LOG");
  // The current folder belongs to the whole process, so later tests would inherit it.
  fs::current_path(old);
}

TEST_F(CaseInsensitivePathTest, TwoInexactMatchesAreAnError) {
  // Twice.dat and twice.DAT both fold to this name and neither equals it, unlike BOTH.DAT above.
  EXPECT_THROW(findPathIgnoringCase(dir + "/TWICE.DAT"), FatalError);
}

}  // namespace
}  // namespace units
