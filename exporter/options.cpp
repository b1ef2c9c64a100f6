#include "exporter/options.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <iterator>

#include "contest/number_rule.h"
#include "exporter/ascii_text.h"
#include "exporter/version.h"
#include "units/text/command_line.h"

namespace exporter {
namespace {

void setBand(ExportOptions& o, const std::string& value) {
  o.band = findBand(value);
  if (!o.band) throw UsageError("Unbekanntes Band »" + value + "«: z. B. 144, 432, 1296 oder 2m, 70cm, 23cm");
}

void setContestName(ExportOptions& o, const std::string& value) {
  o.tName = asciiFromUtf8(value);
  o.contestTitle = value;
}

void setMode(ExportOptions& o, const std::string& value) {
  o.mode = modeNamed(value);
  if (!o.mode) throw UsageError("Unbekannte Betriebsart »" + value + "«: " + modeNames());
}

void setUtcOffset(ExportOptions& o, const std::string& value) {
  contest::NumberConversion n = contest::convertNumber(value);
  if (n.errorPosition != 0 || value.empty() || n.value < -24 || n.value > 24) {
    throw UsageError("Die Zeitdifferenz »" + value + "« ist keine ganze Stundenzahl von -24 bis 24");
  }
  o.utcOffsetHours = static_cast<int>(n.value);
}

void setRules(ExportOptions& o, const std::string& value) {
  if (!contest::rulesNamed(value)) {
    std::string names;
    for (const contest::ContestRules& r : contest::kRuleSets)
      names += (names.empty() ? "" : ", ") + std::string(r.name);
    throw UsageError("Unbekannte Regel »" + value + "«: " + names);
  }
  o.rulesName = value;
}

long bonusValue(const std::string& value) {
  contest::NumberConversion n = contest::convertNumber(value);
  if (n.errorPosition != 0 || value.empty() || n.value < 0 || n.value > 1000000)
    throw UsageError("Der Bonus »" + value + "« ist keine ganze Zahl von 0 bis 1000000");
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
  throw UsageError("»" + value + "« ist weder ja noch nein");
}

void setPeriod(ExportOptions& o, const std::string& value) {
  o.period = contest::parsePeriod(value);
  if (!o.period)
    throw UsageError("Der Zeitraum »" + value +
                     "« ist keiner: Beginn/Ende in UT, z. B. 2025-07-05T14:00/2025-07-06T14:00");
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

const std::vector<OptionSpec> kOptions = {
    {"band", 'b', "BAND",
     "Band in MHz (50, 70, 144, 432, 1296, 2320, 3400,\n"
     "5760, 10368 und höher) oder als Name (2m, 70cm, 23cm ...)",
     setBand, true},
    {"contest-name", 'c', "NAME", "Name des Kontests (TName der EDI-Datei)", setContestName, true},
    {"contest-id", 'i', "ID", "CONTEST_ID der ADIF-Datei",
     [](ExportOptions& o, const std::string& v) { o.contestId = asciiFromUtf8(v); }, true},
    {"period", 'p', "BEGINN/ENDE",
     "Kontest-Zeitraum in UT,\n"
     "z. B. 2025-07-05T14:00/2025-07-06T14:00; QSOs außerhalb\n"
     "werden genannt und nicht gewertet",
     setPeriod, true},
    {"rules", 'r', "REGEL",
     "Wertung: r1 (Region-1-Robots, Vorgabe) oder logger\n"
     "(die Punkte des Loggers)",
     setRules, true},
    {"square-bonus", 0, "PUNKTE", "Bonus je neuem Großfeld",
     [](ExportOptions& o, const std::string& v) { o.squareBonus = bonusValue(v); }, true},
    {"country-bonus", 0, "PUNKTE", "Bonus je neuem Land",
     [](ExportOptions& o, const std::string& v) { o.countryBonus = bonusValue(v); }, true},
    {"square-multiplier", 0, "", "QSO-Punkte mal Zahl der Großfelder",
     [](ExportOptions& o, const std::string& v) { o.squareMultiplier = switchValue(v); }, true},
    {"country-multiplier", 0, "", "QSO-Punkte mal Zahl der Länder",
     [](ExportOptions& o, const std::string& v) { o.countryMultiplier = switchValue(v); }, true},
    {"section", 'S', "SEKTION", "Sektion (PSect der EDI-Datei) statt der\nWertungsgruppe",
     [](ExportOptions& o, const std::string& v) { o.section = asciiFromUtf8(v); }, true},
    {"mode", 'm', "ART",
     "Betriebsart, wenn die Rapporte sie nicht zeigen:\n"
     "SSB, CW, SSB/CW, CW/SSB, AM, FM, RTTY, SSTV, ATV",
     setMode, true},
    {"utc-offset", 'u', "STUNDEN", "Log in Ortszeit geführt: so viele Stunden abziehen", setUtcOffset, true},
    {"edi-name", 'e', "MUSTER",
     "Name der EDI-Datei: NAME, CALL und BAND ersetzt,\n"
     "z. B. CALL_BAND gibt DL0ABC_144.edi (Vorgabe NAME)",
     [](ExportOptions& o, const std::string& v) { o.ediName = v; }, true},
    {"station", 0, "", "dazu die anderen Kontests der Station (NAME.ini)",
     [](ExportOptions& o, const std::string&) { o.station = true; }},
    {"save", 0, "", "die Werte des Kontests in NAME.ini schreiben",
     [](ExportOptions& o, const std::string&) { o.save = true; }},
    {"header", 'H', "DATEI", "diese Kopfdatei statt der im Konfigurationsordner",
     [](ExportOptions& o, const std::string& v) { o.headerPath = v; }},
    {"strict", 's', "", "Befunde der Prüfung ergeben Status 3",
     [](ExportOptions& o, const std::string&) { o.strict = true; }},
    {"no-map", 0, "", "keine Karte NAME.svg schreiben",
     [](ExportOptions& o, const std::string&) { o.map = false; }},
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
    throw UsageError(c == ':' ? "Die Option »" + given + "« braucht einen Wert"
                              : "Unbekannte Option »" + given + "«");
  }
  if (o.help || o.version) return o;
  int rest = static_cast<int>(copies.size()) - optind;
  if (rest == 0) throw UsageError("Der Name der Kontest-Dateien fehlt (NAME für NAME.dat und NAME.log)");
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
      notes.push_back(std::string(shownName) + ", Zeile " + std::to_string(entry.line) + ": " + what);
    };
    const auto spec = std::find_if(kOptions.begin(), kOptions.end(),
                                   [&](const OptionSpec& s) { return s.contest && s.name == entry.key; });
    if (spec == kOptions.end()) {
      note("»" + entry.key + "« ist kein Wert des Kontests, nicht übernommen");
      continue;
    }
    // The command line wins over the file.
    if (std::find(options.given.begin(), options.given.end(), entry.key) != options.given.end()) continue;
    try {
      applyOption(options, *spec, entry.value);
    } catch (const UsageError& e) {
      note(std::string(e.what()) + ", nicht übernommen");
    }
  }
}

namespace {

constexpr std::string_view kSynopsis = "[OPTION]... NAME...";

// The option lines of --help: "  --band=BAND          (-b) text", further
// lines of the text under its first.
std::string optionLines() {
  constexpr std::size_t kTextColumn = 23;
  std::string lines;
  for (const OptionSpec& spec : kOptions) {
    if (spec.help.empty()) continue;  // --help and --version: the suite's own lines
    std::string left = "  --" + std::string(spec.name);
    if (!spec.value.empty()) left += "=" + std::string(spec.value);
    left.resize(std::max(left.size() + 1, kTextColumn), ' ');
    left += spec.letter != 0 ? "(-" + std::string(1, spec.letter) + ") " : std::string(5, ' ');
    std::string_view help = spec.help;
    for (bool first = true; !help.empty(); first = false) {
      std::size_t end = help.find('\n');
      lines += first ? left : std::string(kTextColumn, ' ');
      lines += help.substr(0, end);
      lines += '\n';
      help.remove_prefix(end == std::string_view::npos ? help.size() : end + 1);
    }
  }
  return lines;
}

units::ProgramInfo programInfo(const std::string& options) {
  return {"tarvik-exporter", kProgramVersion, kSynopsis,
          "Prüft den Kontest NAME (NAME.dat, NAME.log, auch mit Ordner, dazu laender.dat)\n"
          "vor dem Einsenden und schreibt NAME.edi (REG1TEST, für den Kontest-Manager)\n"
          "und NAME.adi (ADIF 3.1.4, für Logbuch und QSL-Dienste) neben die Dateien,\n"
          "dazu die Karte der QSOs NAME.svg (öffnet im Web-Browser, eine Seite A4).\n"
          "Die Kopfzeilen der Station kommen aus $XDG_CONFIG_HOME/tarvik/edi-header\n"
          "(sonst ~/.config/tarvik/edi-header); fehlt sie, wird eine Vorlage geschrieben.\n"
          "Status: 0 fertig (auch mit Befunden), 1 Fehler, 2 falscher Aufruf,\n"
          "3 Befunde mit --strict. Mehrere Namen (die Kontests einer Station, ein Band\n"
          "je Kontest): jeder für sich, dann die Station zusammen.\n",
          options};
}

}  // namespace

std::string helpText(std::string_view called) {
  std::string options = optionLines();
  return units::helpText(programInfo(options), called);
}

std::string versionText() { return units::versionText(programInfo("")); }

std::string usageLine(std::string_view called) {
  return "Aufruf: " + std::string(called) + " " + std::string(kSynopsis) + "\n";
}

}  // namespace exporter
