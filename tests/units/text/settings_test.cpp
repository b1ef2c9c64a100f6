// The settings: the environment over the user's file over /etc/tarvik.conf
// over the reader's default; wrong lines and unreadable files named with
// their file and line, the rest taken; where the files are looked for.
#include "units/text/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/english_messages.h"
#include "tests/support/scratch_dir.h"

namespace units {
namespace {

using test_support::ScratchDir;
using test_support::writeFile;

// Sets a variable for one test and puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, const char* value) : name_(std::move(name)) {
    if (const char* before = std::getenv(name_.c_str())) before_ = before;
    if (value != nullptr)
      ::setenv(name_.c_str(), value, 1);
    else
      ::unsetenv(name_.c_str());
  }
  ~ScopedVariable() {
    if (before_)
      ::setenv(name_.c_str(), before_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> before_;
};

// The system file and the user's in a scratch folder; nullptr: the file is not there.
std::vector<SettingsFile> filesWith(const ScratchDir& dir, const char* system, const char* user) {
  std::vector<SettingsFile> files = {{dir / "etc.conf", "/etc/tarvik.conf"},
                                     {dir / "user.conf", "~/.config/tarvik/tarvik.conf"}};
  if (system != nullptr) writeFile(files[0].path, system);
  if (user != nullptr) writeFile(files[1].path, user);
  return files;
}

std::string shown(const char* value) {
  return value != nullptr ? "\"" + std::string(value) + "\"" : "nullptr";
}

TEST(SettingsTest, TheEnvironmentOverridesTheUserFileWhichOverridesTheSystemFile) {
  const struct {
    const char* system;
    const char* user;
    const char* environment;  // TARVIK_SOUND
    const char* expected;     // nullptr: the reader's default
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr},
      {"sound = off\n", nullptr, nullptr, "off"},
      {nullptr, "sound = bell\n", nullptr, "bell"},
      {"sound = off\n", "sound = bell\n", nullptr, "bell"},
      {"sound = off\n", "sound = bell\n", "wav:/tmp/t.wav", "wav:/tmp/t.wav"},
      {nullptr, nullptr, "alsa:hw:1", "alsa:hw:1"},
      // Set but empty in the environment: the default, whatever the files say.
      {"sound = off\n", "sound = bell\n", "", ""},
      // A file that sets other keys leaves this one to the file before it.
      {"sound = off\n", "printer = file:/tmp/p\n", nullptr, "off"},
      // The last line of a key counts; blanks around key and value do not.
      {nullptr, "sound=off\n\t sound   =  bell  \n", nullptr, "bell"},
      {"sound =\n", nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    ScratchDir dir("settings");
    const ScopedVariable sound("TARVIK_SOUND", c.environment);
    const Settings settings(filesWith(dir, c.system, c.user));
    EXPECT_EQ(shown(settings.lookUp("TARVIK_SOUND")), shown(c.expected))
        << shown(c.system) << " " << shown(c.user) << " " << shown(c.environment);
    EXPECT_TRUE(settings.notes().empty()) << settings.notes().front();
  }
}

TEST(SettingsTest, EachKeySetsItsOwnVariableOnly) {
  const SettingKey documented[] = {
      {"printer", "TARVIK_PRINTER"}, {"printer-status", "TARVIK_PRINTER_STATUS"},
      {"sound", "TARVIK_SOUND"},     {"rotator", "TARVIK_ROTATOR"},
      {"rig", "TARVIK_RIG"},         {"history", "TARVIK_HISTORY"},
      {"calls", "TARVIK_CALLS"},     {"station-poll", "TARVIK_STATION_POLL"},
  };
  std::vector<std::optional<ScopedVariable>> cleared(std::size(documented));
  for (std::size_t i = 0; i < cleared.size(); ++i)
    cleared[i].emplace(std::string(documented[i].variable), nullptr);
  for (const SettingKey& k : documented) {
    ScratchDir dir("settings");
    const std::string line = std::string(k.key) + " = x";
    const Settings settings(filesWith(dir, nullptr, line.c_str()));
    EXPECT_TRUE(settings.notes().empty()) << k.key;
    for (const SettingKey& other : documented) {
      EXPECT_EQ(shown(settings.lookUp(std::string(other.variable).c_str())),
                shown(other.key == k.key ? "x" : nullptr))
          << line << ": " << other.variable;
    }
  }
  EXPECT_EQ(settingKeys().size(), std::size(documented));
}

TEST(SettingsTest, AWrongLineIsNamedWithItsFileAndLineAndTheRestCounts) {
  const struct {
    const char* text;
    std::vector<std::string> notes, english;
  } cases[] = {
      {"# Tarvik\n\nfarbe = blau\nsound = off\n",
       {"~/.config/tarvik/tarvik.conf, Zeile 3: »farbe« ist keine Einstellung"},
       {"~/.config/tarvik/tarvik.conf, line 3: \"farbe\" is not a setting"}},
      {"sound off\r\nsound = off\r\n",
       {"~/.config/tarvik/tarvik.conf, Zeile 1: »sound off« ohne »=«, nicht übernommen"},
       {"~/.config/tarvik/tarvik.conf, line 1: \"sound off\" without \"=\", not taken"}},
      {"\xEF\xBB\xBF  # a comment\n = x\nSound = bell\nsound = off",
       {"~/.config/tarvik/tarvik.conf, Zeile 2: »« ist keine Einstellung",
        "~/.config/tarvik/tarvik.conf, Zeile 3: »Sound« ist keine Einstellung"},
       {"~/.config/tarvik/tarvik.conf, line 2: \"\" is not a setting",
        "~/.config/tarvik/tarvik.conf, line 3: \"Sound\" is not a setting"}},
      // What a note quotes is cut, without control bytes or broken UTF-8.
      {"sound = off\nein sehr langer Schlüssel mit Tab\t = 1\n",
       {"~/.config/tarvik/tarvik.conf, Zeile 2: »ein sehr langer Schlüsse...« ist keine Einstellung"},
       {"~/.config/tarvik/tarvik.conf, line 2: \"ein sehr langer Schlüsse...\" is not a setting"}},
      {"\x1B[2J\xFF = 1\nsound = off\n",
       {"~/.config/tarvik/tarvik.conf, Zeile 1: »?[2J?« ist keine Einstellung"},
       {"~/.config/tarvik/tarvik.conf, line 1: \"?[2J?\" is not a setting"}},
  };
  for (bool inEnglish : {false, true}) {
    std::optional<test_support::EnglishMessages> english;
    if (inEnglish) english.emplace();
    for (const auto& c : cases) {
      ScratchDir dir("settings");
      const ScopedVariable sound("TARVIK_SOUND", nullptr);
      const Settings settings(filesWith(dir, nullptr, c.text));
      EXPECT_EQ(settings.notes(), inEnglish ? c.english : c.notes) << c.text;
      EXPECT_EQ(shown(settings.lookUp("TARVIK_SOUND")), shown("off")) << c.text;
    }
  }
}

TEST(SettingsTest, AFileThatCannotBeReadIsNamedAndTheOtherCounts) {
  ScratchDir dir("settings");
  const ScopedVariable sound("TARVIK_SOUND", nullptr);
  std::vector<SettingsFile> files = filesWith(dir, "sound = off\n", nullptr);
  // A folder, and a FIFO that nobody writes: neither holds up the start.
  for (bool fifo : {false, true}) {
    std::filesystem::remove_all(files[1].path);
    if (fifo)
      ASSERT_EQ(::mkfifo(files[1].path.c_str(), 0600), 0);
    else
      std::filesystem::create_directory(files[1].path);
    const Settings settings(files);
    ASSERT_EQ(settings.notes().size(), 1u) << fifo;
    EXPECT_TRUE(settings.notes().front().starts_with("~/.config/tarvik/tarvik.conf nicht gelesen: "))
        << settings.notes().front();
    EXPECT_EQ(shown(settings.lookUp("TARVIK_SOUND")), shown("off")) << fifo;
    const test_support::EnglishMessages english;
    EXPECT_EQ(
        Settings(files).notes(),
        std::vector<std::string>{"~/.config/tarvik/tarvik.conf not read: Not a regular file (a device or a "
                                 "named pipe, say)"})
        << fifo;
  }
}

TEST(SettingsFilesTest, TheSystemFileThenTheUsersAfterXdgOrHome) {
  const struct {
    const char* xdg;
    const char* home;
    std::vector<std::string> paths;  // after /etc/tarvik.conf
    std::vector<std::string> names;
  } cases[] = {
      {nullptr,
       "/home/funker",
       {"/home/funker/.config/tarvik/tarvik.conf"},
       {"~/.config/tarvik/tarvik.conf"}},
      {"", "/home/funker/", {"/home/funker/.config/tarvik/tarvik.conf"}, {"~/.config/tarvik/tarvik.conf"}},
      {"/home/funker/.cfg",
       "/home/funker",
       {"/home/funker/.cfg/tarvik/tarvik.conf"},
       {"~/.cfg/tarvik/tarvik.conf"}},
      {"/srv/config", "/home/funker", {"/srv/config/tarvik/tarvik.conf"}, {"/srv/config/tarvik/tarvik.conf"}},
      // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
      {"config",
       "/home/funker",
       {"/home/funker/.config/tarvik/tarvik.conf"},
       {"~/.config/tarvik/tarvik.conf"}},
      {nullptr, nullptr, {}, {}},
      {nullptr, "", {}, {}},
  };
  for (const auto& c : cases) {
    const std::vector<SettingsFile> files = settingsFiles(c.xdg, c.home, "/etc/tarvik.conf");
    ASSERT_EQ(files.size(), c.paths.size() + 1) << shown(c.xdg) << " " << shown(c.home);
    EXPECT_EQ(files[0].path, "/etc/tarvik.conf");
    EXPECT_EQ(files[0].name, "/etc/tarvik.conf");
    for (std::size_t i = 0; i < c.paths.size(); ++i) {
      EXPECT_EQ(files[i + 1].path.string(), c.paths[i]) << shown(c.xdg);
      EXPECT_EQ(files[i + 1].name, c.names[i]) << shown(c.xdg);
    }
  }
}

}  // namespace
}  // namespace units
