#include "exporter/header_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "exporter/ascii_text.h"
#include "exporter/messages.h"
#include "units/files/file_io.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace exporter {

using enum EdiSource;
using enum TemplateLine;

constexpr std::array<HeaderFileKey, 23> kHeaderFileKeys{{
    {"TName", kMeaningTName, Commented}, {"PExch", kMeaningPExch, Optional},
    {"PAdr1", kMeaningPAdr1, Fill},      {"PAdr2", kMeaningPAdr2, Optional},
    {"PSect", kMeaningPSect, Optional},  {"PBand", kMeaningPBand, Commented},
    {"PClub", kMeaningPClub, Fill},      {"RName", kMeaningRName, Fill},
    {"RCall", kMeaningRCall, Fill},      {"RAdr1", kMeaningRAdr1, Fill},
    {"RAdr2", kMeaningRAdr2, Optional},  {"RPoCo", kMeaningRPoCo, Fill},
    {"RCity", kMeaningRCity, Fill},      {"RCoun", kMeaningRCoun, Fill},
    {"RPhon", kMeaningRPhon, Fill},      {"RHBBS", kMeaningRHBBS, Fill},
    {"MOpe1", kMeaningMOpe1, Fill},      {"MOpe2", kMeaningMOpe2, Optional},
    {"STXEq", kMeaningSTXEq, Fill},      {"SPowe", kMeaningSPowe, Fill},
    {"SRXEq", kMeaningSRXEq, Fill},      {"SAnte", kMeaningSAnte, Fill},
    {"SAntH", kMeaningSAntH, Fill},
}};

constexpr std::array<EdiHeaderLine, 36> kEdiHeaderLines{{
    {"TName", Option},       {"TDate", ContestFiles}, {"PCall", ContestFiles}, {"PWWLo", ContestFiles},
    {"PExch", Header},       {"PAdr1", Header},       {"PAdr2", Header},       {"PSect", Section},
    {"PBand", Option},       {"PClub", Header},       {"RName", Header},       {"RCall", Header},
    {"RAdr1", Header},       {"RAdr2", Header},       {"RPoCo", Header},       {"RCity", Header},
    {"RCoun", Header},       {"RPhon", Header},       {"RHBBS", Header},       {"MOpe1", Header},
    {"MOpe2", Header},       {"STXEq", Header},       {"SPowe", Header},       {"SRXEq", Header},
    {"SAnte", Header},       {"SAntH", Header},       {"CQSOs", ContestFiles}, {"CQSOP", ContestFiles},
    {"CWWLs", ContestFiles}, {"CWWLB", ContestFiles}, {"CExcs", ContestFiles}, {"CExcB", ContestFiles},
    {"CDXCs", ContestFiles}, {"CDXCB", ContestFiles}, {"CToSc", ContestFiles}, {"CODXC", ContestFiles},
}};

namespace {

// The header file sets exactly the lines the contest files do not give, in
// the EDI header's order, and the template comments out those of an option.
constexpr bool tablesAgree() {
  std::size_t next = 0;
  for (const EdiHeaderLine& line : kEdiHeaderLines) {
    if (line.source == ContestFiles) continue;
    if (next == kHeaderFileKeys.size() || kHeaderFileKeys[next].key != line.key ||
        (line.source == Option) != (kHeaderFileKeys[next].line == Commented))
      return false;
    ++next;
  }
  return next == kHeaderFileKeys.size();
}
static_assert(tablesAgree(), "the header file's keys are the EDI header's given lines");

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

template <typename Table>
const typename Table::value_type* named(const Table& table, std::string_view name) {
  for (const auto& entry : table) {
    if (sameIgnoringCase(entry.key, name)) return &entry;
  }
  return nullptr;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The character of a Windows-1252 code from 80h to 9Fh, where Latin-1 has
// control codes; 0 for the others and the five codes the set leaves free.
char32_t windows1252(unsigned char code) {
  static constexpr char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                         0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  return code >= 0x80 && code <= 0x9F ? kHigh[code - 0x80] : 0;
}

std::string lineNote(std::size_t number, std::string_view what) {
  return units::msg(kHeaderLine, number, what);
}

// A value in ASCII; the characters it has no ASCII form for named in a note.
std::string foldedValue(std::string_view key, std::string_view text, std::size_t line,
                        std::vector<std::string>& notes) {
  FoldedText folded = foldUtf8(trimmed(text));
  if (!folded.unfolded.empty()) {
    notes.push_back(lineNote(line, units::msg(kValueNoAscii, key, namedCharacters(folded.unfolded))));
  }
  return std::string(trimmed(folded.ascii));  // a character left out at an end leaves no blank
}

// SPowe as the number of watts; a unit it stood with named in a note, and
// so is a text that gives no number, which is kept as it is.
std::string powerValue(const std::string& power, std::size_t line, std::vector<std::string>& notes) {
  if (power.empty()) return power;
  std::optional<Watts> watts = wattsOf(power);
  if (!watts) {
    notes.push_back(lineNote(line, units::msg(kPowerNoWatts, power)));
    return power;
  }
  if (!watts->unit.empty()) {
    notes.push_back(lineNote(line, units::msg(kPowerUnitDropped, power, watts->number, watts->unit)));
  }
  return watts->number;
}

struct PowerUnit {
  std::string_view name;
  int exponent;    // of ten: the watts of one unit
  bool exactCase;  // "mW" is not "MW"
};

constexpr PowerUnit kPowerUnits[] = {
    {"W", 0, false},        {"Watt", 0, false}, {"Watts", 0, false},      {"kW", 3, false},
    {"Kilowatt", 3, false}, {"mW", -3, true},   {"Milliwatt", -3, false},
};

// The decimal number whole.fraction times ten to the `exponent`, without
// leading or trailing zeros: ("1", "5", 3) is "1500", ("500", "", -3) "0.5".
std::string shiftedDecimal(std::string_view whole, std::string_view fraction, int exponent) {
  std::string digits = std::string(whole) + std::string(fraction);
  auto point = static_cast<long>(whole.size()) + exponent;
  if (point < 0) {
    digits.insert(0, static_cast<std::size_t>(-point), '0');
    point = 0;
  }
  if (static_cast<std::size_t>(point) > digits.size()) digits.resize(static_cast<std::size_t>(point), '0');
  std::string integer = digits.substr(0, static_cast<std::size_t>(point));
  std::string decimals = digits.substr(static_cast<std::size_t>(point));
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
  decimals.erase(decimals.find_last_not_of('0') + 1);
  return (integer.empty() ? "0" : integer) + (decimals.empty() ? "" : "." + decimals);
}

}  // namespace

std::optional<std::string> defaultHeaderPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/tarvik/edi-header";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/tarvik/edi-header";
  return std::nullopt;
}

HeaderFile parseHeaderLines(const std::vector<std::string>& lines) {
  HeaderFile file;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = trimmed(lines[i]);
    if (i == 0 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    if (line.empty() || line.front() == '#') continue;
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      file.notes.push_back(lineNote(i + 1, units::tr(kNoEquals)));
      continue;
    }
    std::string_view name = trimmed(line.substr(0, equals));
    std::string_view value = line.substr(equals + 1);
    if (const HeaderFileKey* key = named(kHeaderFileKeys, name)) {
      std::string folded = foldedValue(key->key, value, i + 1, file.notes);
      file.values[std::string(key->key)] =
          key->key == "SPowe" ? powerValue(folded, i + 1, file.notes) : folded;
    } else if (sameIgnoringCase(name, "Remarks")) {
      std::string remark = foldedValue("Remarks", value, i + 1, file.notes);
      if (remark.starts_with('[')) remark.insert(0, " ");  // never read as a section of the EDI file
      file.remarks.push_back(std::move(remark));
    } else if (const EdiHeaderLine* computed = named(kEdiHeaderLines, name)) {
      file.notes.push_back(lineNote(i + 1, units::msg(kComputedKey, computed->key)));
    } else {
      file.notes.push_back(lineNote(i + 1, units::msg(kUnknownKey, asciiFromUtf8(name))));
    }
  }
  return file;
}

HeaderFile parseHeaderText(std::string_view bytes) {
  std::string_view encoding;
  std::string text;
  if (units::isUtf8(bytes)) {
    text = bytes;
  } else {
    bool windows = false;
    for (char c : bytes) windows = windows || windows1252(static_cast<unsigned char>(c)) != 0;
    encoding = windows ? "Windows-1252" : "Latin-1";
    for (char c : bytes) {
      auto code = static_cast<unsigned char>(c);
      char32_t ch = windows ? windows1252(code) : 0;
      units::appendUtf8(text, ch != 0 ? ch : code);
    }
  }
  std::vector<std::string> lines;
  std::string_view rest = text;
  while (!rest.empty()) {
    std::size_t end = rest.find_first_of("\r\n");
    lines.emplace_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + (rest.substr(end, 2) == "\r\n" ? 2 : 1));
  }
  HeaderFile file = parseHeaderLines(lines);
  if (!encoding.empty()) {
    file.notes.insert(file.notes.begin(), units::msg(kHeaderEncoding, encoding));
  }
  return file;
}

std::optional<Watts> wattsOf(std::string_view power) {
  std::string_view text = trimmed(power);
  auto digits = [&text] {
    std::size_t end = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    std::string_view found = text.substr(0, end);
    text.remove_prefix(end);
    return found;
  };
  std::string_view whole = digits(), fraction;
  bool separator = !whole.empty() && (text.starts_with(',') || text.starts_with('.'));
  if (separator) {
    text.remove_prefix(1);
    fraction = digits();
  }
  // Three decimals after a whole number may as well be thousands.
  if (whole.empty() || (separator && fraction.empty()) ||
      (fraction.size() == 3 && whole.find_first_not_of('0') != std::string_view::npos))
    return std::nullopt;
  std::string_view unit = trimmed(text);
  int exponent = 0;
  if (!unit.empty()) {
    const PowerUnit* found = std::ranges::find_if(kPowerUnits, [unit](const PowerUnit& u) {
      return u.exactCase ? u.name == unit : sameIgnoringCase(u.name, unit);
    });
    if (found == std::end(kPowerUnits)) return std::nullopt;
    exponent = found->exponent;
  }
  return Watts{shiftedDecimal(whole, fraction, exponent), std::string(unit)};
}

HeaderFile readHeaderFile(const std::string& path) {
  return parseHeaderText(units::readWholeFile(units::utf8ToCp437(path)));
}

std::string headerTemplate() {
  std::string text = units::tr(kTemplateHead);
  for (const HeaderFileKey& k : kHeaderFileKeys) {
    text += "\n# " + std::string(units::tr(k.meaning)) + "\n";
    if (k.line == Commented) text += "# ";
    text += std::string(k.key) + "=\n";
  }
  text += "\n# " + std::string(units::tr(kTemplateRemarks)) + "\n# Remarks=\n";
  return text;
}

void writeHeaderTemplate(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  if (error) throw units::fileError(units::utf8ToCp437(path), units::utf8ToCp437("angelegt"), error.value());
  units::createFileDurably(units::utf8ToCp437(path), headerTemplate());
}

std::string keysToFill() {
  std::string keys;
  for (const HeaderFileKey& k : kHeaderFileKeys) {
    if (k.line == Fill) keys += (keys.empty() ? "" : ", ") + std::string(k.key);
  }
  return keys;
}

}  // namespace exporter
