#include "units/text/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "units/text/cp437.h"
#include "units/text/fatal_error.h"
#include "units/text/messages.h"
#include "units/text/text_messages.h"

namespace units {
namespace {

// Larger than any settings file a person writes; a larger one is named and left out.
constexpr off_t kLargestSettingsFile = 64 * 1024;
// How much of a wrong line its note quotes.
constexpr std::size_t kQuotedCharacters = 24;

std::string_view withoutBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A piece of a line as a note may show it: no control byte, no broken UTF-8,
// at most kQuotedCharacters characters ("..." after a cut).
std::string shownPiece(std::string_view text) {
  const bool utf8 = isUtf8(text);
  std::string out;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool continuation = utf8 && (byte & 0xC0) == 0x80;
    if (!continuation && ++characters > kQuotedCharacters) return out + "...";
    out += byte < 0x20 || byte == 0x7F || (!utf8 && byte >= 0x80) ? '?' : text[i];
  }
  return out;
}

// The whole file, or the note why it cannot be read; nothing for a file that is not there.
std::optional<std::string> fileText(const std::filesystem::path& path, std::string& note) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) note = cp437ToUtf8(systemReason(errno));
    return std::nullopt;
  }
  struct stat st {};
  std::string text;
  if (::fstat(fd, &st) != 0) {
    note = cp437ToUtf8(systemReason(errno));
  } else if (!S_ISREG(st.st_mode)) {
    note = cp437ToUtf8(systemReason(kNotARegularFile));
  } else if (st.st_size > kLargestSettingsFile) {
    note = msg(kSettingsFileTooLarge, kLargestSettingsFile / 1024);
  } else {
    char block[4096];
    ssize_t got;
    while ((got = ::read(fd, block, sizeof block)) > 0) text.append(block, static_cast<std::size_t>(got));
    if (got < 0) note = cp437ToUtf8(systemReason(errno));
  }
  ::close(fd);
  if (!note.empty()) return std::nullopt;
  return text;
}

}  // namespace

const std::vector<SettingKey>& settingKeys() {
  static const std::vector<SettingKey> keys = {
      {"printer", "TARVIK_PRINTER"}, {"printer-status", "TARVIK_PRINTER_STATUS"},
      {"sound", "TARVIK_SOUND"},     {"rotator", "TARVIK_ROTATOR"},
      {"rig", "TARVIK_RIG"},         {"history", "TARVIK_HISTORY"},
      {"calls", "TARVIK_CALLS"},     {"station-poll", "TARVIK_STATION_POLL"},
  };
  return keys;
}

std::vector<SettingsFile> settingsFiles(const char* xdgConfigHome, const char* home,
                                        const std::filesystem::path& systemPath) {
  std::vector<SettingsFile> files = {{systemPath, systemPath.string()}};
  std::filesystem::path config;
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/')
    config = xdgConfigHome;
  else if (home != nullptr && home[0] == '/')
    config = std::filesystem::path(home) / ".config";
  else
    return files;
  const std::filesystem::path path = config / "tarvik" / "tarvik.conf";
  std::string name = path.string();
  // Under the home folder the notes say "~/".
  if (home != nullptr && home[0] == '/') {
    std::string prefix = std::filesystem::path(home).string();
    if (!prefix.ends_with('/')) prefix += '/';
    if (name.starts_with(prefix)) name = "~/" + name.substr(prefix.size());
  }
  files.push_back({path, name});
  return files;
}

Settings::Settings(const std::vector<SettingsFile>& files) {
  for (const SettingsFile& file : files) readFile(file);
}

void Settings::readFile(const SettingsFile& file) {
  std::string note;
  const std::optional<std::string> text = fileText(file.path, note);
  if (!text) {
    if (!note.empty()) notes_.push_back(msg(kSettingsFileNotRead, file.name, note));
    return;
  }
  std::string_view rest = *text;
  if (rest.starts_with(kUtf8ByteOrderMark)) rest.remove_prefix(kUtf8ByteOrderMark.size());
  for (std::size_t number = 1; !rest.empty(); ++number) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    readLine(file, number, withoutBlanks(line));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
}

void Settings::readLine(const SettingsFile& file, std::size_t number, std::string_view line) {
  if (line.empty() || line.front() == '#') return;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    notes_.push_back(msg(kSettingWithoutEquals, file.name, number, shownPiece(line)));
    return;
  }
  const std::string_view key = withoutBlanks(line.substr(0, equals));
  const auto& keys = settingKeys();
  const auto known =
      std::find_if(keys.begin(), keys.end(), [key](const SettingKey& k) { return k.key == key; });
  if (known == keys.end()) {
    notes_.push_back(msg(kNoSuchSetting, file.name, number, shownPiece(key)));
    return;
  }
  std::string value(withoutBlanks(line.substr(equals + 1)));
  const auto set = std::find_if(values_.begin(), values_.end(),
                                [known](const auto& v) { return v.first == known->variable; });
  if (set != values_.end())
    set->second = std::move(value);
  else
    values_.emplace_back(known->variable, std::move(value));
}

const char* Settings::lookUp(const char* variable) const {
  if (const char* environment = std::getenv(variable)) return environment;
  for (const auto& [name, value] : values_)
    if (name == variable) return value.c_str();
  return nullptr;
}

const Settings& processSettings() {
  static const Settings settings(settingsFiles(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
  return settings;
}

const char* setting(const char* variable) { return processSettings().lookUp(variable); }

const std::vector<std::string>& settingNotes() { return processSettings().notes(); }

}  // namespace units
