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
    {"PSect", Computed, ""},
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
    if (key == nullptr) {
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

HeaderFile readHeaderFile(const std::string& path) {
  return parseHeaderLines(units::readLines(units::utf8ToCp437(path)));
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
    if (k.source != Station || k.key == "PExch" || k.key == "MOpe2" || k.key == "PAdr2" || k.key == "RAdr2") {
      continue;
    }
    keys += (keys.empty() ? "" : ", ") + std::string(k.key);
  }
  return keys;
}

}  // namespace exporter
