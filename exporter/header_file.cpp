#include "exporter/header_file.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "exporter/ascii_text.h"
#include "units/files/file_io.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace exporter {

using enum HeaderSource;

const std::array<HeaderKey, 36> kHeaderKeys{{
    {"TName", Contest, "Name des Kontests"},
    {"TDate", Computed, ""},
    {"PCall", Computed, ""},
    {"PWWLo", Computed, ""},
    {"PExch", Station, "gesendeter Austausch, wenn der Kontest einen verlangt"},
    {"PAdr1", Station, "Standort, Zeile 1"},
    {"PAdr2", Station, "Standort, Zeile 2"},
    {"PSect", Station, "Sektion; leer: die Gruppe aus der Stationsdatei"},
    {"PBand", Contest, "Band, z. B. 144 MHz"},
    {"PClub", Station, "Club oder Ortsverband"},
    {"RName", Station, "Name des Verantwortlichen"},
    {"RCall", Station, "Rufzeichen des Verantwortlichen"},
    {"RAdr1", Station, "Anschrift, Zeile 1"},
    {"RAdr2", Station, "Anschrift, Zeile 2"},
    {"RPoCo", Station, "Postleitzahl"},
    {"RCity", Station, "Ort"},
    {"RCoun", Station, "Land"},
    {"RPhon", Station, "Telefon"},
    {"RHBBS", Station, "E-Mail-Adresse"},
    {"MOpe1", Station, "Operatoren, durch ; getrennt"},
    {"MOpe2", Station, "weitere Operatoren"},
    {"STXEq", Station, "Sender"},
    {"SPowe", Station, "Sendeleistung in Watt"},
    {"SRXEq", Station, "Empfänger"},
    {"SAnte", Station, "Antenne"},
    {"SAntH", Station, "Antennenhöhe über Grund;über NN in Metern"},
    {"CQSOs", Computed, ""},
    {"CQSOP", Computed, ""},
    {"CWWLs", Computed, ""},
    {"CWWLB", Computed, ""},
    {"CExcs", Computed, ""},
    {"CExcB", Computed, ""},
    {"CDXCs", Computed, ""},
    {"CDXCB", Computed, ""},
    {"CToSc", Computed, ""},
    {"CODXC", Computed, ""},
}};

namespace {

const HeaderKey* keyNamed(std::string_view name) {
  for (const HeaderKey& k : kHeaderKeys) {
    if (k.key.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size(); ++i) {
      same = same && std::tolower(static_cast<unsigned char>(k.key[i])) ==
                         std::tolower(static_cast<unsigned char>(name[i]));
    }
    if (same) return &k;
  }
  return nullptr;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool isRemarks(std::string_view name) {
  constexpr std::string_view kRemarks = "remarks";
  if (name.size() != kRemarks.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[i])) != kRemarks[i]) return false;
  }
  return true;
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
  return "Kopfdatei, Zeile " + std::to_string(number) + ": " + std::string(what);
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
      file.notes.push_back(lineNote(i + 1, "ohne »=«, nicht übernommen"));
      continue;
    }
    std::string_view name = trimmed(line.substr(0, equals));
    const HeaderKey* key = keyNamed(name);
    if (key == nullptr && isRemarks(name)) {
      std::string remark = asciiFromUtf8(trimmed(line.substr(equals + 1)));
      if (remark.starts_with('[')) remark.insert(0, " ");  // never read as a section of the EDI file
      file.remarks.push_back(std::move(remark));
    } else if (key == nullptr) {
      file.notes.push_back(
          lineNote(i + 1, "»" + asciiFromUtf8(name) + "« ist keine Kopfzeile der EDI-Datei"));
    } else if (key->source == Computed) {
      file.notes.push_back(
          lineNote(i + 1, std::string(key->key) + " wird aus den Kontest-Dateien berechnet"));
    } else {
      file.values[std::string(key->key)] = asciiFromUtf8(trimmed(line.substr(equals + 1)));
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
    file.notes.insert(file.notes.begin(), "Kopfdatei in " + std::string(encoding) +
                                              " gelesen, nicht in UTF-8 (bitte als UTF-8 speichern)");
  }
  return file;
}

HeaderFile readHeaderFile(const std::string& path) {
  return parseHeaderText(units::readWholeFile(units::utf8ToCp437(path)));
}

std::string headerTemplate() {
  std::string text =
      "# Kopfzeilen der EDI-Datei (REG1TEST), einmal je Station ausgefüllt und\n"
      "# für jeden Kontest verwendet. Form: Schlüssel=Wert; # beginnt einen Kommentar.\n"
      "# Name und Band des Kontests gibt man besser als Option: --contest-name, --band.\n";
  for (const HeaderKey& k : kHeaderKeys) {
    if (k.source == Computed) continue;
    text += "\n# " + std::string(k.meaning) + "\n";
    if (k.source == Contest) text += "# ";
    text += std::string(k.key) + "=\n";
  }
  text += "\n# Zeilen unter [Remarks], je eine Zeile Remarks=Text\n# Remarks=\n";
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
  for (const HeaderKey& k : kHeaderKeys) {
    if (k.source != Station || k.key == "PExch" || k.key == "PSect" || k.key == "MOpe2" || k.key == "PAdr2" ||
        k.key == "RAdr2") {
      continue;
    }
    keys += (keys.empty() ? "" : ", ") + std::string(k.key);
  }
  return keys;
}

}  // namespace exporter
