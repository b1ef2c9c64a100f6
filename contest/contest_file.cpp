#include "contest/contest_file.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "contest/messages.h"
#include "units/files/file_io.h"
#include "units/text/cp437.h"
#include "units/text/messages.h"

namespace contest {
namespace {

bool digitsAt(std::string_view text, std::size_t at, std::size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

bool isRealMinute(const DateTime& t) {
  using namespace std::chrono;
  const year_month_day day{year{t.year}, month{static_cast<unsigned>(t.month)},
                           std::chrono::day{static_cast<unsigned>(t.day)}};
  return day.ok() && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59;
}

// "YYYY-MM-DDThh:mm", optionally ":00" after it.
std::optional<DateTime> minuteOf(std::string_view text) {
  if (text.size() == 19 && text.substr(16) == ":00") text = text.substr(0, 16);
  DateTime t;
  if (text.size() != 16 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
      text[13] != ':')
    return std::nullopt;
  if (!digitsAt(text, 0, 4, t.year) || !digitsAt(text, 5, 2, t.month) || !digitsAt(text, 8, 2, t.day) ||
      !digitsAt(text, 11, 2, t.hour) || !digitsAt(text, 14, 2, t.minute) || !isRealMinute(t))
    return std::nullopt;
  return t;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

std::string minuteText(const DateTime& t) {
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  return text;
}

}  // namespace

DateTime ContestPeriod::lastDay() const {
  using namespace std::chrono;
  const sys_days day = year_month_day{year{end.year}, month{static_cast<unsigned>(end.month)},
                                      std::chrono::day{static_cast<unsigned>(end.day)}};
  const year_month_day last{end.hour == 0 && end.minute == 0 ? day - days{1} : day};
  return {static_cast<int>(last.year()), static_cast<int>(static_cast<unsigned>(last.month())),
          static_cast<int>(static_cast<unsigned>(last.day())), 0, 0};
}

std::optional<ContestPeriod> parsePeriod(std::string_view text) {
  text = trimmed(text);
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::optional<DateTime> start = minuteOf(trimmed(text.substr(0, slash)));
  std::optional<DateTime> end = minuteOf(trimmed(text.substr(slash + 1)));
  if (!start || !end || !(*start < *end)) return std::nullopt;
  return ContestPeriod{*start, *end};
}

std::string periodText(const ContestPeriod& period) {
  return minuteText(period.start) + "/" + minuteText(period.end);
}

std::string contestFileNameFor(std::string_view contestName) { return std::string(contestName) + ".ini"; }

ContestFile parseContestFile(std::string_view text, std::string_view shownName) {
  ContestFile file;
  file.found = true;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || trimmed(line.substr(0, equals)).empty()) {
      file.notes.push_back(units::msg(kContestFileLineWithoutKey, shownName, number));
      continue;
    }
    std::string key(trimmed(line.substr(0, equals)));
    for (char& c : key) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    file.entries.push_back({std::move(key), std::string(trimmed(line.substr(equals + 1))), number});
  }
  return file;
}

ContestFile readContestFile(const std::string& path, std::string_view shownName) {
  if (!units::canOpenForReading(path)) return {};
  return parseContestFile(units::readWholeFile(path), shownName);
}

std::optional<std::string> valueOf(const ContestFile& file, std::string_view key) {
  std::optional<std::string> value;
  for (const ContestFileEntry& e : file.entries) {
    if (e.key == key) value = e.value;
  }
  return value;
}

namespace {

namespace fs = std::filesystem;

// What makes contests one station's: the contest's name and its period, as
// the contest file gives them (the period in its one written form).
struct StationKey {
  std::string contest, period;
  bool empty() const { return contest.empty() && period.empty(); }
  friend bool operator==(const StationKey&, const StationKey&) = default;
};

// `contestFile` as the system names it (UTF-8).
StationKey stationKeyOf(const fs::path& contestFile) {
  std::error_code error;
  if (!fs::is_regular_file(contestFile, error)) return {};
  ContestFile file;
  try {
    file = readContestFile(units::utf8ToCp437(contestFile.string()), contestFile.filename().string());
  } catch (const std::exception&) {
    return {};  // a contest file that cannot be read joins no station
  }
  StationKey key{valueOf(file, "contest-name").value_or(""), ""};
  if (std::optional<std::string> period = valueOf(file, "period")) {
    std::optional<ContestPeriod> p = parsePeriod(*period);
    key.period = p ? periodText(*p) : *period;
  }
  return key;
}

bool hasExtension(const fs::path& p, std::string_view extension) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == extension;
}

}  // namespace

std::vector<std::string> stationContests(const std::string& logFile) {
  const fs::path own(units::cp437ToUtf8(logFile));
  const fs::path folder = own.has_parent_path() ? own.parent_path() : fs::path(".");
  std::vector<std::string> contests{units::utf8ToCp437(own.stem().string())};
  const StationKey key = stationKeyOf(fs::path(own).replace_extension(".ini"));
  if (key.empty()) return contests;
  std::vector<std::string> others;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& p = it->path();
    if (!hasExtension(p, ".ini") || p.stem() == own.stem()) continue;
    if (stationKeyOf(p) != key) continue;
    const fs::path log = fs::path(p).replace_extension(".log");
    if (fs::exists(log, error)) others.push_back(units::utf8ToCp437(p.stem().string()));
  }
  std::sort(others.begin(), others.end());
  contests.insert(contests.end(), others.begin(), others.end());
  return contests;
}

std::string contestFileText(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string text = "# Der Kontest, wie ihn die Ausschreibung festlegt (tarvik-exporter --save)\r\n";
  for (const auto& [key, value] : entries) {
    text += key;
    text += " = ";
    text += value;
    text += "\r\n";
  }
  return text;
}

}  // namespace contest
