// The settings file as the programs read it: the user's ~/.config/tarvik/tarvik.conf
// sets the logger's call file and the evaluator's printer, the environment
// still wins over it, and a wrong line is named (on the logger's message row,
// on the evaluator's and the exporter's error output) while the program goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/logger_pty.h"

namespace e2e {

using namespace test_support;  // the shared test support as this folder's own
namespace {

constexpr int kSettingsMessageRow = 23, kSettingsOffersColumn = 50, kSettingsOffersRow = 9;
constexpr std::string_view kWrongLineNote =
    "~/.config/tarvik/tarvik.conf, Zeile 3: »farbe« ist keine Einstellung";

class SettingsFileTest : public LoggerTest {
 protected:
  // HOME in the test's folder with the settings file `lines` after a comment line.
  Env withSettings(const std::string& lines) {
    std::filesystem::create_directories(dir / "home/.config/tarvik");
    writeFile(dir / "home/.config/tarvik/tarvik.conf", "# Tarvik\n" + lines);
    return {{"HOME", (dir / "home").string()}, {"XDG_CONFIG_HOME", ""}};
  }

  // The sample contest of the source tree, in the test's folder.
  void copySample() {
    const std::filesystem::path data = std::filesystem::path(TARVIK_SOURCE_DIR) / "data";
    for (const char* file : {"beispiel.dat", "beispiel.log", "laender.dat"})
      writeFile(dir / file, readFile(data / file));
  }

  PipedResult runWith(const Env& env, std::vector<std::string> argv, std::string input = "") {
    SpawnOptions options;
    options.argv = std::move(argv);
    options.workDir = dir.path().string();
    options.env = env;
    options.input = std::move(input);
    return runPiped(options);
  }
};

TEST_F(SettingsFileTest, TheLoggerTakesItsCallFileFromItAndShowsAWrongLine) {
  writeFile(dir / "calls.scp", "OK1ABC\nOK1DEF\n");
  const Env env = withSettings("calls = " + (dir / "calls.scp").string() + "\nfarbe = blau\n");
  ASSERT_NO_FATAL_FAILURE(startAtForm(env));
  ASSERT_TRUE(pty->waitForTextAt(8, kSettingsMessageRow, kWrongLineNote)) << pty->dump();
  pty->write("ok1");
  ASSERT_TRUE(pty->waitForTextAt(kSettingsOffersColumn, kSettingsOffersRow, " OK1ABC        OK1DEF"))
      << pty->dump();
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(), 0);
}

TEST_F(SettingsFileTest, TheEvaluatorPrintsWhereItSaysUnlessTheEnvironmentSaysOtherwise) {
  copySample();
  const std::string fromFile = (dir / "from-file.prn").string(),
                    fromEnvironment = (dir / "from-env.prn").string();
  Env env = withSettings("printer = file:" + fromFile + "\nfarbe = blau\n");
  PipedResult r = runWith(env, {TARVIK_EVALUATOR}, "beispiel\nj");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.starts_with("evaluator: " + std::string(kWrongLineNote) + "\n")) << r.err;
  EXPECT_NE(readFile(fromFile).find("DK0TV"), std::string::npos) << readFile(fromFile);

  std::filesystem::remove(fromFile);
  env.emplace_back("TARVIK_PRINTER", "file:" + fromEnvironment);
  r = runWith(env, {TARVIK_EVALUATOR}, "beispiel\nj");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(fromFile));
  EXPECT_NE(readFile(fromEnvironment).find("DK0TV"), std::string::npos) << readFile(fromEnvironment);
}

TEST_F(SettingsFileTest, TheExporterNamesAWrongLineAndExports) {
  copySample();
  Env env = withSettings("sound = off\nfarbe = blau\n");
  const PipedResult r = runWith(env, {TARVIK_EXPORTER, "--band", "144", "--no-map", "beispiel"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.starts_with("exporter: " + std::string(kWrongLineNote) + "\n")) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "beispiel.edi"));
}

}  // namespace
}  // namespace e2e
