#include "exporter/exporter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>

#include "contest/contest_files.h"
#include "contest/country_table.h"
#include "exporter/adif_writer.h"
#include "exporter/check.h"
#include "exporter/edi_writer.h"
#include "exporter/header_file.h"
#include "exporter/map_input.h"
#include "units/console/terminal_caps.h"
#include "units/files/case_insensitive_path.h"
#include "units/files/file_io.h"
#include "units/files/installed_data.h"
#include "units/files/temp_names.h"
#include "units/text/command_line.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace exporter {
namespace {

constexpr const char* kCountryFile = "laender.dat";
constexpr std::size_t kReportBlock = 1 << 16;  // bytes of the check written at once

// The country file of the current folder, as the evaluator takes it, else the
// one beside the contest files, else the installed one.
std::string countryFileFor(const std::string& logFile, const std::string& installedDataDir) {
  std::string here = units::findPathIgnoringCase(kCountryFile);
  if (units::canOpenForReading(here)) return here;
  std::filesystem::path folder = std::filesystem::path(logFile).parent_path();
  if (!folder.empty()) {
    std::string beside = units::findPathIgnoringCase((folder / kCountryFile).string());
    if (units::canOpenForReading(beside)) return beside;
  }
  if (!installedDataDir.empty()) {
    if (std::optional<std::string> installed = units::installedCopyOf(kCountryFile, installedDataDir)) {
      return *installed;
    }
  }
  return here;
}

// The header file's values; a missing default one is replaced by the template
// and said so in one line.
HeaderFile headerFor(const ExportOptions& options, std::ostream& out) {
  if (options.headerPath) return readHeaderFile(*options.headerPath);
  std::optional<std::string> path = defaultHeaderPath();
  if (!path) {
    out << "Keine Kopfdatei: weder XDG_CONFIG_HOME noch HOME ist gesetzt (--header nennt eine).\n";
    return {};
  }
  if (units::canOpenForReading(units::utf8ToCp437(*path))) return readHeaderFile(*path);
  try {
    writeHeaderTemplate(*path);
    out << "Keine Kopfdatei: Vorlage " << *path << " geschrieben, bitte darin " << keysToFill()
        << " ausfüllen.\n";
  } catch (const units::FatalError& e) {
    out << "Keine Kopfdatei, und die Vorlage ließ sich nicht schreiben: " << units::cp437ToUtf8(e.what())
        << "\n";
  }
  return {};
}

// "juni.log" becomes "juni.edi"; the extension is always in lower case.
std::string besideLog(const std::string& logFile, const char* extension) {
  std::filesystem::path p(logFile);
  p.replace_extension(extension);
  return p.string();
}

// The contest's name as CP437: the operand's bytes as UTF-8, or as Latin-1
// where they are no UTF-8 (a script in Latin-1); a name that would lose a
// character, or is too long, is refused.
std::string contestNameOf(const ExportOptions& options) {
  const std::optional<std::string> name =
      units::nameFromBytes(options.contestName, units::NameBytes::AsGiven);
  if (!name) throw units::unreadableName(options.contestName, units::NameBytes::AsGiven);
  contest::checkContestName(*name);
  return *name;
}

// The contest's name in the map's title block: as typed in the option, else
// the header file's TName (ASCII); CP437 as every text of the map.
std::string mapTitle(const ExportOptions& options, const HeaderValues& header) {
  if (!options.contestTitle.empty()) return units::utf8ToCp437(options.contestTitle);
  auto found = header.find("TName");
  return found == header.end() ? std::string() : found->second;
}

void printTotals(const ExportLog& log, std::ostream& out) {
  out << "Gewertet: " << log.validCount << " QSOs mit " << log.validPoints
      << " Punkten (ohne Doppelte, wie im Logger; der Auswerter zählt " << log.allPoints << ")\n";
  out << "Großfelder: " << log.squareCount << ", Länder: " << log.countryCount;
  if (log.longest) {
    out << ", weitestes QSO: " << units::terminalText(log.longest->call) << " " << log.longest->wwl << " "
        << log.longest->km << " km";
  }
  out << "\n";
}

}  // namespace

std::string creationTimestamp() {
  std::time_t now = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && epoch[0] != '\0') {
    now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
  }
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d %H%M%S", &utc);
  return text;
}

namespace {

// What the writers of the outputs take: the run's options, the log, the
// header values and the band, the map when it is drawn.
struct ExportRun {
  const ExportOptions& options;
  const ExportLog& log;
  const HeaderValues& header;
  const std::vector<std::string>& remarks;
  std::optional<Band> band;
  const ContestMap* map;
};

// A file's text, piece by piece until an empty piece.
using PieceSource = std::function<std::string_view()>;

PieceSource adifSource(const ExportRun& run) {
  auto value = [&run](std::string_view key) {
    auto found = run.header.find(key);
    return found == run.header.end() ? std::string() : found->second;
  };
  AdifSettings settings{run.band,
                        run.options.mode,
                        run.options.contestId,
                        creationTimestamp(),
                        firstOperator(value("MOpe1")),
                        powerWatts(value("SPowe"))};
  return [pieces = adifPieces(run.log, settings)]() mutable { return pieces.next(); };
}

PieceSource mapSource(const ExportRun& run) {
  return [svg = std::string_view(run.map->svg), given = false]() mutable {
    std::string_view piece = given ? std::string_view() : svg;
    given = true;
    return piece;
  };
}

// The files a run writes beside the log, in this order; an output with an
// option is written only when the option leaves it on.
struct Output {
  std::string_view name;  // German, for messages
  const char* extension;
  bool ExportOptions::*wanted;              // nullptr: always
  PieceSource (*writer)(const ExportRun&);  // nullptr: the check's file
  bool withCheck = false;                   // written in the check's pass over the log
};

constexpr Output kOutputs[] = {
    {"EDI-Datei", ".edi", nullptr, nullptr, true},
    {"ADIF-Datei", ".adi", nullptr, adifSource},
    {"Karte", ".svg", &ExportOptions::map, mapSource},
};

bool isWanted(const Output& output, const ExportOptions& options) {
  return output.wanted == nullptr || options.*(output.wanted);
}

// Whether the file's access rights let its owner, group or the others (as
// the caller is one of them) write it; root too keeps a file it was told to
// keep.
bool writableByRights(const struct stat& info) {
  if (info.st_uid == ::geteuid()) return (info.st_mode & S_IWUSR) != 0;
  if (info.st_gid == ::getegid()) return (info.st_mode & S_IWGRP) != 0;
  return (info.st_mode & S_IWOTH) != 0;
}

// Refuses before anything is written: an output file that is read-only, and
// one whose temporary file beside it is a folder.
void checkOutputFile(const Output& output, const std::string& file) {
  std::string system = units::cp437ToUtf8(file);
  struct stat info {};
  if (::stat(system.c_str(), &info) == 0 && S_ISREG(info.st_mode) && !writableByRights(info)) {
    throw units::FatalError(units::utf8ToCp437("Die " + std::string(output.name) + " »" + system +
                                               "« ist schreibgeschützt und bleibt, wie sie ist "
                                               "(erst »chmod u+w« erlaubt das Ersetzen)"));
  }
  std::error_code error;
  std::filesystem::path target = system;
  if (std::filesystem::is_symlink(target, error)) target = std::filesystem::canonical(target, error);
  std::string temp = target.string() + ".tmp";
  if (std::filesystem::is_directory(temp, error)) {
    throw units::FatalError(units::utf8ToCp437("Die " + std::string(output.name) + " »" + system +
                                               "« kann nicht geschrieben werden: ihre Zwischendatei »" +
                                               temp + "« ist ein Ordner"));
  }
}

// The contest's files as read; where the country file is what cannot be
// opened, the message says where one is to be had.
ExportLog readContest(const std::string& stationFile, const std::string& logFile,
                      const ExportOptions& options) {
  const std::string countryFile = countryFileFor(logFile, options.installedDataDir);
  try {
    return readExportLog(stationFile, logFile, countryFile, options.utcOffsetHours);
  } catch (const units::FatalError& e) {
    const std::string message = e.what();
    if (units::canOpenForReading(countryFile) ||
        message.find(units::utf8ToCp437("»") + countryFile + units::utf8ToCp437("«")) == std::string::npos)
      throw;
    throw units::FatalError(message + "\n" + contest::whereCountryFilesAre(options.installDataDir));
  }
}

}  // namespace

int runExporter(const ExportOptions& options, std::ostream& out) {
  const std::string name = contestNameOf(options);
  std::string logFile = units::findPathIgnoringCase(contest::logFileNameFor(name));
  std::string stationFile = units::findPathIgnoringCase(contest::stationFileNameFor(name));
  // What exports killed in the middle of writing left beside the contest goes.
  std::vector<std::string> outputFiles;
  for (const Output& output : kOutputs) {
    if (isWanted(output, options)) outputFiles.push_back(besideLog(logFile, output.extension));
  }
  units::removeLeftoverTemps(outputFiles);
  ExportLog log = readContest(stationFile, logFile, options);
  HeaderFile header = headerFor(options, out);
  if (!options.tName.empty()) header.values["TName"] = options.tName;
  std::optional<Band> band = options.band;
  if (auto given = header.values.find("PBand");
      !band && given != header.values.end() && !given->second.empty()) {
    band = findBand(given->second);
    // Refused as the option refuses it: no band a robot would refuse either.
    if (!band) {
      header.notes.push_back("Kopfdatei: PBand »" + given->second +
                             "« ist kein Band, nicht übernommen: z. B. 144, 432, 1296 oder 2m, 70cm, 23cm");
    }
  }
  header.values.erase("PBand");
  if (band) header.values["PBand"] = std::string(band->edi);

  std::optional<ContestMap> map;
  if (options.map) map = renderContestMap(mapInputOf(log, mapTitle(options, header.values)));

  // The check's lines gathered and written in large blocks: a log of many
  // findings prints hundreds of thousands of them.
  std::string report = "Prüfung vor dem Einsenden: " + units::cp437ToUtf8(name) + "\n";
  auto flushReport = [&] {
    out.write(report.data(), static_cast<std::streamsize>(report.size()));
    report.clear();
  };
  for (const std::string& note : header.notes) report += note + "\n";
  std::size_t count = header.notes.size();
  // The check's lines as they are found; which contacts they name, so that
  // the map does not name them again.
  std::vector<bool> named(static_cast<std::size_t>(log.recordCount) + 1, false);
  LogCheck check(log, header.values, [&](const Finding& f) {
    report += f.contact.empty() ? std::string_view("Kopf") : std::string_view(f.contact);
    report += ": ";
    report += f.reason;
    report += '\n';
    if (report.size() >= kReportBlock) flushReport();
    ++count;
    if (f.aboutRecord && static_cast<std::size_t>(f.line) < named.size())
      named[static_cast<std::size_t>(f.line)] = true;
  });
  // After the check's last record: the map's findings, the count, the totals.
  auto finishReport = [&] {
    check.finish();
    if (map) {
      for (std::size_t i = 0; i < map->findings.size(); ++i) {
        auto serial = static_cast<std::size_t>(map->findingSerials[i]);
        if (serial > 0 && serial < named.size() && named[serial]) continue;
        report += "Karte: " + units::terminalText(map->findings[i]) + "\n";
        ++count;
      }
    }
    report += count == 0 ? std::string("Keine Befunde.")
                         : std::to_string(count) + (count == 1 ? " Befund." : " Befunde.");
    report += "\n";
    flushReport();
    printTotals(log, out);
  };

  ExportRun run{options, log, header.values, header.remarks, band, map ? &*map : nullptr};
  std::vector<std::string> files;
  try {
    for (const Output& output : kOutputs) {
      if (!isWanted(output, options)) continue;
      files.push_back(besideLog(logFile, output.extension));
      checkOutputFile(output, files.back());
    }
  } catch (const units::FatalError&) {
    // A refused output: the check in a pass of its own, then the refusal.
    RecordStream stream(log);
    while (const ExportRecord* r = stream.next()) check.record(*r);
    finishReport();
    throw;
  }
  // The EDI file's pass over the log is the check's pass too.
  std::string written;
  std::size_t next = 0;
  for (const Output& output : kOutputs) {
    if (!isWanted(output, options)) continue;
    const std::string& file = files[next++];
    if (output.withCheck) {
      TextPieces pieces = ediPieces(run.log, run.header, run.options.mode, run.remarks);
      pieces.alsoSee([&check](const ExportRecord& r) { check.record(r); });
      try {
        units::replaceFileAtomically(file, [&pieces] { return pieces.next(); });
      } catch (const units::FatalError&) {
        pieces.drainRecords();
        finishReport();
        throw;
      }
      finishReport();
    } else {
      units::replaceFileAtomically(file, output.writer(run));
    }
    written += (written.empty() ? "" : ", ") + units::cp437ToUtf8(file);
  }
  out << "Geschrieben: " << written << "\n";
  return options.strict && count > 0 ? kStatusFindings : kStatusDone;
}

}  // namespace exporter
