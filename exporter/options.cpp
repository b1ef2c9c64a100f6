#include "exporter/options.h"

#include <getopt.h>

#include <array>
#include <cctype>

#include "contest/number_rule.h"
#include "exporter/ascii_text.h"
#include "exporter/version.h"
#include "units/text/command_line.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace exporter {
namespace {

constexpr std::array<std::pair<std::string_view, ModeCode>, 9> kModes{{
    {"SSB", ModeCode::Ssb},
    {"CW", ModeCode::Cw},
    {"SSB/CW", ModeCode::SsbCw},
    {"CW/SSB", ModeCode::CwSsb},
    {"AM", ModeCode::Am},
    {"FM", ModeCode::Fm},
    {"RTTY", ModeCode::Rtty},
    {"SSTV", ModeCode::Sstv},
    {"ATV", ModeCode::Atv},
}};

// Messages are CP437 like every FatalError; main turns them into UTF-8.
units::FatalError usageError(const std::string& utf8) {
  return units::FatalError(units::utf8ToCp437(utf8 + " (--help zeigt die Optionen)"));
}

std::string upper(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::optional<ModeCode> modeNamed(std::string_view name) {
  std::string wanted = upper(name);
  for (const auto& [text, mode] : kModes) {
    if (wanted == text) return mode;
  }
  return std::nullopt;
}

ExportOptions parseOptions(const std::vector<std::string>& args) {
  constexpr int kNoMap = 256;  // a long option only
  static const option kLong[] = {
      {"band", required_argument, nullptr, 'b'},
      {"contest-name", required_argument, nullptr, 'c'},
      {"contest-id", required_argument, nullptr, 'i'},
      {"mode", required_argument, nullptr, 'm'},
      {"utc-offset", required_argument, nullptr, 'u'},
      {"header", required_argument, nullptr, 'H'},
      {"strict", no_argument, nullptr, 's'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {"no-map", no_argument, nullptr, kNoMap},
      {nullptr, 0, nullptr, 0},
  };
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  argv.reserve(copies.size() + 1);
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  ExportOptions o;
  opterr = 0;
  optind = 0;  // a fresh scan, also when called again (tests)
  int c;
  while ((c = getopt_long(static_cast<int>(copies.size()), argv.data(), ":b:c:i:m:u:H:shV", kLong,
                          nullptr)) != -1) {
    std::string value = optarg != nullptr ? optarg : "";
    switch (c) {
      case 'b':
        o.band = findBand(value);
        if (!o.band)
          throw usageError("Unbekanntes Band »" + value + "«: z. B. 144, 432, 1296 oder 2m, 70cm, 23cm");
        break;
      case 'c':
        o.tName = asciiFromUtf8(value);
        o.contestTitle = value;
        break;
      case 'i':
        o.contestId = asciiFromUtf8(value);
        break;
      case 'm':
        o.mode = modeNamed(value);
        if (!o.mode)
          throw usageError("Unbekannte Betriebsart »" + value +
                           "«: SSB, CW, SSB/CW, CW/SSB, AM, FM, RTTY, SSTV oder ATV");
        break;
      case 'u': {
        contest::NumberConversion n = contest::convertNumber(value);
        if (n.errorPosition != 0 || value.empty() || n.value < -24 || n.value > 24) {
          throw usageError("Die Zeitdifferenz »" + value + "« ist keine ganze Stundenzahl von -24 bis 24");
        }
        o.utcOffsetHours = static_cast<int>(n.value);
        break;
      }
      case 'H':
        o.headerPath = value;
        break;
      case 's':
        o.strict = true;
        break;
      case 'h':
        o.help = true;
        break;
      case 'V':
        o.version = true;
        break;
      case kNoMap:
        o.map = false;
        break;
      default: {
        // getopt_long leaves the option it refused just before optind.
        std::string given = optind > 0 ? argv[static_cast<std::size_t>(optind - 1)] : "";
        if (c == '?' && optopt != 0 && optopt != kNoMap) given = std::string("-") + static_cast<char>(optopt);
        throw usageError(c == ':' ? "Die Option »" + given + "« braucht einen Wert"
                                  : "Unbekannte Option »" + given + "«");
      }
    }
  }
  if (o.help || o.version) return o;
  int rest = static_cast<int>(copies.size()) - optind;
  if (rest == 0) throw usageError("Kein Contest-Name angegeben");
  // getopt_long has moved the names behind the options.
  auto first = static_cast<std::size_t>(optind);
  if (rest > 1) throw usageError("Nur ein Contest-Name, nicht »" + std::string(argv[first + 1]) + "«");
  o.contestName = argv[first];
  return o;
}

namespace {

constexpr units::ProgramInfo kProgram = {
    "tarvik-exporter", kProgramVersion, "[OPTION]... NAME",
    "Prüft den Kontest NAME (NAME.dat, NAME.log, auch mit Ordner, dazu laender.dat)\n"
    "vor dem Einsenden und schreibt NAME.edi (REG1TEST, für den Kontest-Manager)\n"
    "und NAME.adi (ADIF 3.1.4, für Logbuch und QSL-Dienste) neben die Dateien,\n"
    "dazu die Karte der QSOs NAME.svg (öffnet im Web-Browser, eine Seite A4).\n"
    "Die Kopfzeilen der Station kommen aus $XDG_CONFIG_HOME/tarvik/edi-header\n"
    "(sonst ~/.config/tarvik/edi-header); fehlt sie, wird eine Vorlage geschrieben.\n"
    "Status: 0 fertig (auch mit Befunden), 1 Fehler, 2 Befunde mit --strict.\n",
    "  --band=BAND          (-b) Band in MHz (50, 70, 144, 432, 1296, 2320, 3400,\n"
    "                       5760, 10368 und höher) oder als Name (2m, 70cm, 23cm ...)\n"
    "  --contest-name=NAME  (-c) Name des Kontests (TName der EDI-Datei)\n"
    "  --contest-id=ID      (-i) CONTEST_ID der ADIF-Datei\n"
    "  --mode=ART           (-m) Betriebsart, wenn die Rapporte sie nicht zeigen:\n"
    "                       SSB, CW, SSB/CW, CW/SSB, AM, FM, RTTY, SSTV, ATV\n"
    "  --utc-offset=STUNDEN (-u) Log in Ortszeit geführt: so viele Stunden abziehen\n"
    "  --header=DATEI       (-H) diese Kopfdatei statt der im Konfigurationsordner\n"
    "  --strict             (-s) Befunde der Prüfung ergeben Status 2\n"
    "  --no-map                  keine Karte NAME.svg schreiben\n"};

}  // namespace

std::string helpText(std::string_view called) { return units::helpText(kProgram, called); }

std::string versionText() { return units::versionText(kProgram); }

}  // namespace exporter
