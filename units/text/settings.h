// The programs' settings: each TARVIK_ variable comes from the environment
// when it is set there (also empty), else from the user's settings file, else
// from /etc/tarvik.conf; where none sets it, the reader takes its default.
// The files hold `key = value` lines ("sound = off"), blank lines and
// comment lines that begin with '#'. A wrong line is named with its file and
// line number and left out; the rest of the file counts.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace units {

// A key of the files and the variable it sets.
struct SettingKey {
  std::string_view key;       // "sound"
  std::string_view variable;  // "TARVIK_SOUND"
};

// Every key the files know.
const std::vector<SettingKey>& settingKeys();

// A settings file and the name its notes give it ("~/.config/tarvik/tarvik.conf").
struct SettingsFile {
  std::filesystem::path path;
  std::string name;
};

inline constexpr const char* kSystemSettingsPath = "/etc/tarvik.conf";

// The files in the order they are read, the later overriding the earlier:
// `systemPath`, then $XDG_CONFIG_HOME/tarvik/tarvik.conf (an absolute
// XDG_CONFIG_HOME) or else $HOME/.config/tarvik/tarvik.conf (none without HOME).
std::vector<SettingsFile> settingsFiles(const char* xdgConfigHome, const char* home,
                                        const std::filesystem::path& systemPath = kSystemSettingsPath);

class Settings {
 public:
  Settings() = default;
  // Reads the files in order; a file that is not there is none of the notes.
  explicit Settings(const std::vector<SettingsFile>& files);

  // `variable` ("TARVIK_SOUND") from the environment, else from the files;
  // nullptr when neither sets it. The text lives as long as these settings
  // (or until the environment changes).
  const char* lookUp(const char* variable) const;
  // The wrong lines and unreadable files, each "FILE, Zeile N: what" (UTF-8).
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  void readFile(const SettingsFile& file);
  void readLine(const SettingsFile& file, std::size_t number, std::string_view line);

  std::vector<std::pair<std::string, std::string>> values_;  // variable, value; the last one counts
  std::vector<std::string> notes_;
};

// The process's settings, the files read at the first call from the places
// of settingsFiles (the environment's XDG_CONFIG_HOME and HOME).
const Settings& processSettings();

// processSettings().lookUp(variable): what every reader of a TARVIK_ setting
// calls instead of std::getenv.
const char* setting(const char* variable);

// processSettings().notes(), for a program to show at its start.
const std::vector<std::string>& settingNotes();

}  // namespace units
