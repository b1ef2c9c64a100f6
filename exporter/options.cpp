#include "exporter/options.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <iterator>

#include "contest/number_rule.h"
#include "exporter/ascii_text.h"
#include "exporter/messages.h"
#include "exporter/version.h"
#include "units/text/command_line.h"

namespace exporter {
namespace {

void setBand(ExportOptions& o, const std::string& value) {
  o.band = findBand(value);
  if (!o.band) throw UsageError(units::msg(kUnknownBand, value));
}

// The name is kept twice: turned to ASCII as tName and as typed for contestTitle.
void setContestName(ExportOptions& o, const std::string& value) {
  o.tName = asciiFromUtf8(value);
  o.contestTitle = value;
}

void setMode(ExportOptions& o, const std::string& value) {
  o.mode = modeNamed(value);
  if (!o.mode) throw UsageError(units::msg(kUnknownMode, value, modeNames()));
}

void setUtcOffset(ExportOptions& o, const std::string& value) {
  contest::NumberConversion n = contest::convertNumber(value);
  if (n.errorPosition != 0 || value.empty() || n.value < -24 || n.value > 24) {
    throw UsageError(units::msg(kBadUtcOffset, value));
  }
  o.utcOffsetHours = static_cast<int>(n.value);
}

void setRules(ExportOptions& o, const std::string& value) {
  if (!contest::rulesNamed(value)) {
    std::string names;
    for (const contest::ContestRules& r : contest::kRuleSets)
      names += (names.empty() ? "" : ", ") + std::string(r.name);
    throw UsageError(units::msg(kUnknownRules, value, names));
  }
  o.rulesName = value;
}

long bonusValue(const std::string& value) {
  contest::NumberConversion n = contest::convertNumber(value);
  if (n.errorPosition != 0 || value.empty() || n.value < 0 || n.value > 1000000)
    throw UsageError(units::msg(kBadBonus, value));
  return n.value;
}

// A switch: on from the command line, or as the contest file says it.
bool switchValue(const std::string& value) {
  static constexpr std::string_view kOn[] = {"", "ja", "yes", "1", "true", "an"};
  static constexpr std::string_view kOff[] = {"nein", "no", "0", "false", "aus"};
  std::string lower = value;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (std::find(std::begin(kOn), std::end(kOn), lower) != std::end(kOn)) return true;
  if (std::find(std::begin(kOff), std::end(kOff), lower) != std::end(kOff)) return false;
  throw UsageError(units::msg(kNotASwitch, value));
}

void setPeriod(ExportOptions& o, const std::string& value) {
  o.period = contest::parsePeriod(value);
  if (!o.period) throw UsageError(units::msg(kBadPeriod, value));
}

// The value as the contest file keeps it, for --save.
void rememberValue(ExportOptions& o, const OptionSpec& spec, const std::string& value) {
  const std::string kept = spec.value.empty() ? (switchValue(value) ? "ja" : "nein") : value;
  for (auto& [name, v] : o.contestValues) {
    if (name == spec.name) {
      v = kept;
      return;
    }
  }
  o.contestValues.emplace_back(spec.name, kept);
}

void applyOption(ExportOptions& o, const OptionSpec& spec, const std::string& value) {
  spec.apply(o, value);
  if (spec.contest) rememberValue(o, spec, value);
}

}  // namespace

// The texts of --help are messages (exporter/messages.h): looked up where
// --help is written.
const std::vector<OptionSpec> kOptions = {
    {"band", 'b', kValueBand, kHelpBand, setBand, true},
    {"contest-name", 'c', kValueName, kHelpContestName, setContestName, true},
    {"contest-id", 'i', kValueId, kHelpContestId,
     [](ExportOptions& o, const std::string& v) { o.contestId = asciiFromUtf8(v); }, true},
    {"period", 'p', kValuePeriod, kHelpPeriod, setPeriod, true},
    {"rules", 'r', kValueRules, kHelpRules, setRules, true},
    {"square-bonus", 0, kValuePoints, kHelpSquareBonus,
     [](ExportOptions& o, const std::string& v) { o.squareBonus = bonusValue(v); }, true},
    {"country-bonus", 0, kValuePoints, kHelpCountryBonus,
     [](ExportOptions& o, const std::string& v) { o.countryBonus = bonusValue(v); }, true},
    {"square-multiplier", 0, "", kHelpSquareMultiplier,
     [](ExportOptions& o, const std::string& v) { o.squareMultiplier = switchValue(v); }, true},
    {"country-multiplier", 0, "", kHelpCountryMultiplier,
     [](ExportOptions& o, const std::string& v) { o.countryMultiplier = switchValue(v); }, true},
    {"section", 'S', kValueSection, kHelpSection,
     [](ExportOptions& o, const std::string& v) { o.section = asciiFromUtf8(v); }, true},
    {"mode", 'm', kValueMode, kHelpMode, setMode, true},
    {"utc-offset", 'u', kValueHours, kHelpUtcOffset, setUtcOffset, true},
    {"edi-name", 'e', kValuePattern, kHelpEdiName,
     [](ExportOptions& o, const std::string& v) { o.ediName = v; }, true},
    {"station", 0, "", kHelpStation, [](ExportOptions& o, const std::string&) { o.station = true; }},
    {"save", 0, "", kHelpSave, [](ExportOptions& o, const std::string&) { o.save = true; }},
    {"header", 'H', kValueFile, kHelpHeader,
     [](ExportOptions& o, const std::string& v) { o.headerPath = v; }},
    {"strict", 's', "", kHelpStrict, [](ExportOptions& o, const std::string&) { o.strict = true; }},
    {"no-map", 0, "", kHelpNoMap, [](ExportOptions& o, const std::string&) { o.map = false; }},
    {"help", 'h', "", "", [](ExportOptions& o, const std::string&) { o.help = true; }},
    {"version", 'V', "", "", [](ExportOptions& o, const std::string&) { o.version = true; }},
};

ExportOptions parseOptions(const std::vector<std::string>& args) {
  // getopt_long's tables from ours; an option without a letter returns 256 + its place.
  std::vector<option> longOptions;
  std::string letters = ":";
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    const OptionSpec& spec = kOptions[i];
    int code = spec.letter != 0 ? spec.letter : 256 + static_cast<int>(i);
    longOptions.push_back(
        {spec.name.data(), spec.value.empty() ? no_argument : required_argument, nullptr, code});
    if (spec.letter != 0) {
      letters += spec.letter;
      if (!spec.value.empty()) letters += ':';
    }
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  argv.reserve(copies.size() + 1);
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  ExportOptions o;
  opterr = 0;
  optind = 0;  // a fresh scan, also when called again (tests)
  int c;
  while ((c = getopt_long(static_cast<int>(copies.size()), argv.data(), letters.c_str(), longOptions.data(),
                          nullptr)) != -1) {
    const OptionSpec* spec = nullptr;
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
      if (c == (kOptions[i].letter != 0 ? kOptions[i].letter : 256 + static_cast<int>(i)))
        spec = &kOptions[i];
    }
    if (c != '?' && c != ':' && spec != nullptr) {
      applyOption(o, *spec, optarg != nullptr ? optarg : "");
      o.given.emplace_back(spec->name);
      continue;
    }
    // getopt_long leaves the option it refused just before optind.
    std::string given = optind > 0 ? argv[static_cast<std::size_t>(optind - 1)] : "";
    if (c == '?' && !given.starts_with("--") && optopt > 0 && optopt < 256)
      given = std::string("-") + static_cast<char>(optopt);
    throw UsageError(units::msg(c == ':' ? kNeedsValue : kUnknownOption, given));
  }
  if (o.help || o.version) return o;
  int rest = static_cast<int>(copies.size()) - optind;
  if (rest == 0) throw UsageError(units::tr(kNoName));
  // getopt_long has moved the names behind the options.
  for (std::size_t i = static_cast<std::size_t>(optind); i < copies.size(); ++i)
    o.contestNames.emplace_back(argv[i]);
  o.contestName = o.contestNames.front();
  return o;
}

contest::ContestRules rulesOf(const ExportOptions& options) {
  contest::ContestRules rules = contest::rulesNamed(options.rulesName).value_or(contest::loggerRules());
  if (options.squareBonus) rules.squareBonus = *options.squareBonus;
  if (options.countryBonus) rules.countryBonus = *options.countryBonus;
  if (options.squareMultiplier) rules.squareMultiplier = *options.squareMultiplier;
  if (options.countryMultiplier) rules.countryMultiplier = *options.countryMultiplier;
  return rules;
}

void applyContestFile(ExportOptions& options, const contest::ContestFile& file, std::string_view shownName,
                      std::vector<std::string>& notes) {
  notes.insert(notes.end(), file.notes.begin(), file.notes.end());
  for (const contest::ContestFileEntry& entry : file.entries) {
    auto note = [&](const std::string& what) {
      notes.push_back(units::msg(kContestFileLine, shownName, entry.line, what));
    };
    const auto spec = std::find_if(kOptions.begin(), kOptions.end(),
                                   [&](const OptionSpec& s) { return s.contest && s.name == entry.key; });
    if (spec == kOptions.end()) {
      note(units::msg(kNotAContestValue, entry.key));
      continue;
    }
    // The command line wins over the file.
    if (std::find(options.given.begin(), options.given.end(), entry.key) != options.given.end()) continue;
    try {
      applyOption(options, *spec, entry.value);
    } catch (const UsageError& e) {
      note(units::msg(kValueNotTaken, e.what()));
    }
  }
}

namespace {

constexpr std::string_view kSynopsis = "[OPTION]... NAME...";

// The option lines of --help: "  --band=BAND          (-b) text", the text
// of an option without a letter where the others' begins, further lines of
// a text under the letters.
std::string optionLines() {
  constexpr std::size_t kLetterColumn = 23;
  std::string lines;
  for (const OptionSpec& spec : kOptions) {
    if (spec.help.empty()) continue;  // --help and --version: the suite's own lines
    std::string left = "  --" + std::string(spec.name);
    // The table's texts are the messages' literals: each ends in its NUL.
    if (!spec.value.empty()) left += "=" + std::string(units::tr(spec.value.data()));
    if (spec.letter != 0) {
      left.resize(std::max(left.size() + 1, kLetterColumn), ' ');
      left += "(-" + std::string(1, spec.letter) + ") ";
    } else {
      left.resize(std::max(left.size() + 1, kLetterColumn + 5), ' ');
    }
    std::string_view help = units::tr(spec.help.data());
    for (bool first = true; !help.empty(); first = false) {
      std::size_t end = help.find('\n');
      lines += first ? left : std::string(kLetterColumn, ' ');
      lines += help.substr(0, end);
      lines += '\n';
      help.remove_prefix(end == std::string_view::npos ? help.size() : end + 1);
    }
  }
  return lines;
}

units::ProgramInfo programInfo(const std::string& options) {
  return {"tarvik-exporter", kProgramVersion, kSynopsis, units::tr(kHelpText), options};
}

}  // namespace

std::string helpText(std::string_view called) {
  // A named string, so the text lives until units::helpText has returned.
  std::string options = optionLines();
  return units::helpText(programInfo(options), called);
}

std::string versionText() { return units::versionText(programInfo("")); }

std::string usageLine(std::string_view called) { return units::msg(kUsage, called, kSynopsis) + "\n"; }

}  // namespace exporter
