#include "exporter/exporter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>

#include "contest/contest_files.h"
#include "contest/country_table.h"
#include "exporter/adif_writer.h"
#include "exporter/ascii_text.h"
#include "exporter/check.h"
#include "exporter/edi_writer.h"
#include "exporter/header_file.h"
#include "exporter/map_input.h"
#include "exporter/messages.h"
#include "units/console/terminal_caps.h"
#include "units/files/case_insensitive_path.h"
#include "units/files/file_io.h"
#include "units/files/installed_data.h"
#include "units/files/temp_names.h"
#include "units/text/command_line.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"
#include "units/text/messages.h"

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
    out << units::tr(kNoHeaderNoHome) << "\n";
    return {};
  }
  if (units::canOpenForReading(units::utf8ToCp437(*path))) return readHeaderFile(*path);
  try {
    writeHeaderTemplate(*path);
    out << units::msg(kHeaderTemplateWritten, *path, keysToFill()) << "\n";
  } catch (const units::FatalError& e) {
    out << units::msg(kHeaderTemplateFailed, units::cp437ToUtf8(e.what())) << "\n";
  }
  return {};
}

// The contest's name in the map's title block: as typed in the option, else
// the header file's TName (ASCII); CP437 as every text of the map.
std::string mapTitle(const ExportOptions& options, const HeaderValues& header) {
  if (!options.contestTitle.empty()) return units::utf8ToCp437(options.contestTitle);
  auto found = header.find("TName");
  return found == header.end() ? std::string() : found->second;
}

// The totals as the contest's rules claim them, and beside them the
// logger's and the evaluator's counts of the same log.
void printTotals(const ExportLog& log, std::ostream& out) {
  const contest::Claim& claim = log.claim;
  const std::string rules(log.settings.rules.name);
  out << (claim.total != claim.contactPoints
              ? claimLineWithTotal(log.validCount, rules, claim.contactPoints, claim.total, log.loggerCount,
                                   log.loggerPoints, log.allPoints)
              : claimLine(log.validCount, rules, claim.contactPoints, log.loggerCount, log.loggerPoints,
                          log.allPoints))
      << "\n";
  out << (log.longest ? units::msg(kSquaresCountriesLongest, log.squareCount, log.countryCount,
                                   units::terminalText(log.longest->call), log.longest->wwl, log.longest->km)
                      : units::msg(kSquaresAndCountries, log.squareCount, log.countryCount))
      << "\n";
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
  std::shared_ptr<RecordStream> firstPass;  // for the output of the totals' pass
};

TextPieces ediSource(const ExportRun& run) {
  return ediPieces(run.log, run.header, run.options.mode, run.remarks);
}

TextPieces adifSource(const ExportRun& run) {
  auto value = [&run](std::string_view key) {
    auto found = run.header.find(key);
    return found == run.header.end() ? std::string() : found->second;
  };
  AdifSettings settings{run.band,
                        run.options.mode,
                        run.options.contestId,
                        creationTimestamp(),
                        soleOperator(value("MOpe1"), value("MOpe2")),
                        powerWatts(value("SPowe"))};
  return adifPieces(run.log, settings, run.firstPass);
}

TextPieces mapSource(const ExportRun& run) { return TextPieces(run.map->svg); }

// Which pass over the log's records writes an output.
enum class Pass {
  Totals,  // the first, which gathers the totals: an output that needs none of them
  Check,   // the second, which also checks every record: an output that needs the totals
  None,    // made without the records
};

// The files a run writes beside the log; they appear in this order, and an
// output of the totals' pass, made first, waits in its temporary file for its
// turn. An output with an option is written only when the option leaves it
// on.
struct Output {
  const char* readOnly;  // the message that refuses it: the file is read-only
  const char* extension;
  bool ExportOptions::*wanted;  // nullptr: always
  TextPieces (*pieces)(const ExportRun&);
  Pass pass;
  std::string ExportOptions::*namePattern = nullptr;  // the option that names the file; nullptr: NAME
};

constexpr Output kOutputs[] = {
    {kEdiReadOnly, ".edi", nullptr, ediSource, Pass::Check, &ExportOptions::ediName},
    {kAdifReadOnly, ".adi", nullptr, adifSource, Pass::Totals},
    {kMapReadOnly, ".svg", &ExportOptions::map, mapSource, Pass::None},
};

// Each pass over the records feeds one file at most.
static_assert(std::ranges::count(kOutputs, Pass::Totals, &Output::pass) <= 1 &&
              std::ranges::count(kOutputs, Pass::Check, &Output::pass) <= 1);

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

// Refuses before anything is written: an output file that is read-only.
// (Each run's temporary files have names of their own, so nothing beside the
// file can stand in their way.)
void checkOutputFile(const Output& output, const std::string& file) {
  std::string system = units::cp437ToUtf8(file);
  struct stat info {};
  if (::stat(system.c_str(), &info) == 0 && S_ISREG(info.st_mode) && !writableByRights(info)) {
    throw units::FatalError(units::utf8ToCp437(units::msg(output.readOnly, system)));
  }
}

// The contest's files as read, the log ready for its first pass; where the
// country file is what cannot be opened, the message says where one is to be
// had.
ExportLog readContest(const std::string& stationFile, const std::string& logFile,
                      const ExportOptions& options, const ExportSettings& settings) {
  const std::string countryFile = countryFileFor(logFile, options.installedDataDir);
  try {
    return openExportLog(stationFile, logFile, countryFile, settings);
  } catch (const units::FatalError& e) {
    const std::string message = e.what();
    // The message names the file in the quotes of the operator's language.
    if (units::canOpenForReading(countryFile) || message.find(countryFile) == std::string::npos) throw;
    throw units::FatalError(message + "\n" + contest::whereCountryFilesAre(options.installDataDir));
  }
}

// A contest's files, as one run of the exporter takes them: the options
// with the contest file's values, the log as read by the contest's rules
// (opened for its first pass, its totals gathered by it), the header, the
// band and the map.
struct Contest {
  ExportOptions options;
  std::string name;  // CP437, as contestNameOf reads it
  std::string logFile, contestFile;
  std::vector<std::string> notes;  // the contest file's and the header file's, for the check
  ExportLog log;
  std::unique_ptr<contest::LogReader> reading;  // the log file, opened before anything is written
  HeaderFile header;
  std::optional<Band> band;
  std::optional<ContestMap> map;
};

// A contest's name as CP437: the operand's bytes as UTF-8, or as Latin-1 where
// they are no UTF-8 (a script in Latin-1); a name that would lose a
// character, or is too long, is refused.
std::string contestNameOf(const std::string& given) {
  const std::optional<std::string> name = units::nameFromBytes(given, units::NameBytes::AsGiven);
  if (!name) throw units::unreadableName(given, units::NameBytes::AsGiven);
  contest::checkContestName(*name);
  return *name;
}

// The band: the option's, else the header file's PBand when it names one.
std::optional<Band> bandOf(const ExportOptions& options, HeaderFile& header) {
  std::optional<Band> band = options.band;
  if (auto given = header.values.find("PBand");
      !band && given != header.values.end() && !given->second.empty()) {
    band = findBand(given->second);
    // Refused as the option refuses it: no band a robot would refuse either.
    if (!band) {
      header.notes.push_back(units::msg(kHeaderNoBand, given->second));
    }
  }
  header.values.erase("PBand");
  if (band) header.values["PBand"] = std::string(band->edi);
  return band;
}

Contest readWholeContest(const ExportOptions& given, std::ostream& out) {
  Contest c{given, contestNameOf(given.contestName), {}, {}, {}, {}, {}, {}, {}, {}};
  c.logFile = units::findPathIgnoringCase(contest::logFileNameFor(c.name));
  const std::string stationFile = units::findPathIgnoringCase(contest::stationFileNameFor(c.name));
  c.contestFile = units::findPathIgnoringCase(contest::contestFileNameFor(c.name));
  const std::string shown = std::filesystem::path(units::cp437ToUtf8(c.contestFile)).filename().string();
  applyContestFile(c.options, contest::readContestFile(c.contestFile, shown), shown, c.notes);
  ExportSettings settings;
  settings.utcOffsetHours = c.options.utcOffsetHours;
  settings.rules = rulesOf(c.options);
  settings.period = c.options.period;
  c.log = readContest(stationFile, c.logFile, c.options, settings);
  c.reading = openLog(c.log);  // a file, whose reading does not refer to the log's text
  c.header = headerFor(c.options, out);
  if (!c.options.tName.empty()) c.header.values["TName"] = c.options.tName;
  if (!c.options.section.empty()) c.header.values["PSect"] = c.options.section;
  c.band = bandOf(c.options, c.header);
  c.notes.insert(c.notes.end(), c.header.notes.begin(), c.header.notes.end());
  return c;
}

// The check's lines, gathered and written in large blocks: a log of many
// findings prints hundreds of thousands of them.
class Report {
 public:
  Report(const Contest& c, std::ostream& out)
      : contest_(c),
        out_(out),
        text_(units::msg(kCheckTitle, units::cp437ToUtf8(c.name)) + "\n"),
        named_(static_cast<std::size_t>(c.log.recordCount) + 1, false) {
    for (const std::string& note : c.notes) add(note);
  }

  // Line by line as findingLine makes it.
  void add(const Finding& f) {
    if (f.contact.empty()) {
      add(findingLine(f));
    } else {
      text_ += f.contact;
      text_ += ": ";
      text_ += f.reason;
      counted();
    }
    // Which contacts it names, so that the map does not name them again.
    if (f.aboutRecord && static_cast<std::size_t>(f.line) < named_.size())
      named_[static_cast<std::size_t>(f.line)] = true;
  }

  // After the check's last record: the map's findings, the count, the totals.
  void finish() {
    if (contest_.map) {
      const ContestMap& map = *contest_.map;
      for (std::size_t i = 0; i < map.findings.size(); ++i) {
        auto serial = static_cast<std::size_t>(map.findingSerials[i]);
        if (serial > 0 && serial < named_.size() && named_[serial]) continue;
        add(units::msg(kMapFinding, units::terminalText(map.findings[i])));
      }
    }
    if (!contest_.options.period) text_ += std::string(units::tr(kNoPeriod)) + "\n";
    text_ += count_ == 0 ? std::string(units::tr(kNoFindings)) : findingsCount(count_);
    text_ += "\n";
    flush();
    printTotals(contest_.log, out_);
  }

  std::size_t count() const { return count_; }

 private:
  void add(const std::string& line) {
    text_ += line;
    counted();
  }
  // The line just added ended and counted.
  void counted() {
    text_ += '\n';
    ++count_;
    if (text_.size() >= kReportBlock) flush();
  }
  void flush() {
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }

  const Contest& contest_;
  std::ostream& out_;
  std::string text_;
  std::size_t count_ = 0;
  std::vector<bool> named_;
};

// The contest's values into NAME.ini, for the next export.
std::string saveContestFile(const Contest& c) {
  std::string file = c.contestFile.empty() ? contest::contestFileNameFor(c.name) : c.contestFile;
  units::replaceFileAtomically(file, contest::contestFileText(c.options.contestValues));
  return file;
}

// A name pattern's words replaced: NAME by the contest's name, CALL by the
// own call ("/" as "-"), BAND by the band in MHz (a pattern of BAND without a
// band keeps NAME).
std::string fileStem(const std::string& pattern, const Contest& c) {
  std::string name = std::filesystem::path(units::cp437ToUtf8(c.logFile)).stem().string();
  if (pattern.empty() || (pattern.find("BAND") != std::string::npos && !c.band)) return name;
  std::string call = asciiFromCp437(c.log.station.ownCall);
  for (char& ch : call)
    ch = ch == '/' ? '-' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const std::pair<std::string_view, std::string> words[] = {
      {"NAME", name}, {"CALL", call}, {"BAND", c.band ? std::string(c.band->mhz) : std::string()}};
  std::string stem;
  for (std::size_t i = 0; i < pattern.size();) {
    const auto* word = std::find_if(std::begin(words), std::end(words), [&](const auto& w) {
      return pattern.compare(i, w.first.size(), w.first) == 0;
    });
    if (word != std::end(words)) {
      stem += word->second;
      i += word->first.size();
    } else {
      stem += pattern[i++] == '/' ? '-' : pattern[i - 1];
    }
  }
  return stem;
}

// The file of an output beside the log.
std::string outputFile(const Output& output, const Contest& c) {
  const std::string pattern = output.namePattern != nullptr ? c.options.*(output.namePattern) : std::string();
  std::filesystem::path p(units::cp437ToUtf8(c.logFile));
  p.replace_filename(fileStem(pattern, c) + output.extension);
  return units::utf8ToCp437(p.string());
}

// What a contest's run gives the station's summary.
struct ContestResult {
  int status = kStatusDone;
  std::string name, band;  // UTF-8; the band as the EDI file names it, empty when none
  long contacts = 0;
  std::int64_t total = 0;
};

// A wanted output and its file.
struct WantedOutput {
  const Output* output;
  std::string file;
};

std::vector<WantedOutput> wantedOutputs(const Contest& c) {
  std::vector<WantedOutput> wanted;
  for (const Output& output : kOutputs) {
    if (isWanted(output, c.options)) wanted.push_back({&output, outputFile(output, c)});
  }
  return wanted;
}

// Before anything is written: the outputs checked, and what exports killed
// in the middle of writing left beside the contest removed. The first
// refusal, or a folder that cannot be read.
std::optional<units::FatalError> refusalOf(const Contest& c, const std::vector<WantedOutput>& outputs) {
  try {
    std::vector<std::string> swept;
    for (const WantedOutput& w : outputs) {
      checkOutputFile(*w.output, w.file);
      swept.push_back(w.file);
    }
    if (c.options.save)
      swept.push_back(c.contestFile.empty() ? contest::contestFileNameFor(c.name) : c.contestFile);
    units::removeLeftoverTemps(swept);
  } catch (const units::FatalError& e) {
    return e;
  }
  return std::nullopt;
}

ExportRun runOf(const Contest& c, std::shared_ptr<RecordStream> firstPass = nullptr) {
  return {c.options,           c.log, c.header.values, c.header.remarks, c.band, c.map ? &*c.map : nullptr,
          std::move(firstPass)};
}

// The output of the totals' pass, in its temporary file; or why it could not
// be written, said in its turn.
struct FirstOutput {
  std::unique_ptr<units::PendingReplacement> file;
  std::optional<units::FatalError> failed;
};

// The first pass over the log: its totals, and `output` (none: only the
// totals) written from the same records. A failure to read the log ends the
// run; a failure to write the output is kept, and the totals still see
// every record.
FirstOutput gatherTotals(Contest& c, const WantedOutput* output) {
  auto stream = std::make_shared<RecordStream>(c.log, std::move(c.reading));
  LogTotals totals(c.log);
  FirstOutput first;
  if (output == nullptr) {
    while (const ExportRecord* r = stream->next()) totals.add(*r);
  } else {
    TextPieces pieces = output->output->pieces(runOf(c, stream));
    pieces.alsoSee([&totals](const ExportRecord& r) { totals.add(r); });
    bool reading = false;
    try {
      first.file = std::make_unique<units::PendingReplacement>(output->file, [&pieces, &reading] {
        reading = true;
        const std::string_view piece = pieces.next();
        reading = false;
        return piece;
      });
    } catch (const units::FatalError& e) {
      if (reading) throw;
      first.failed = e;
      pieces.drainRecords();
    }
  }
  totals.finish(*stream);
  return first;
}

// The check of the records, finished and printed: through `pieces`, the pass
// it was riding on, where one was cut short; in a pass of its own where none
// has begun.
void finishCheck(const Contest& c, TextPieces* pieces, LogCheck& check, Report& report) {
  if (pieces != nullptr) {
    pieces->drainRecords();
  } else {
    RecordStream stream(c.log);
    while (const ExportRecord* r = stream.next()) check.record(*r);
  }
  check.finish();
  report.finish();
}

// Writes the outputs in their order, the check riding on the pass that
// makes the output of the check's pass (or, where that output fails, or a
// failure comes first, finished anyway). Returns the files written.
std::vector<std::string> writeOutputs(const Contest& c, const std::vector<WantedOutput>& outputs,
                                      FirstOutput& first, LogCheck& check, Report& report) {
  const ExportRun run = runOf(c);
  bool checked = false;
  std::vector<std::string> written;
  for (const WantedOutput& w : outputs) {
    // A log that cannot be opened again ends the run here.
    std::optional<TextPieces> pieces;
    if (w.output->pass != Pass::Totals) pieces.emplace(w.output->pieces(run));
    if (w.output->pass == Pass::Check) pieces->alsoSee([&check](const ExportRecord& r) { check.record(r); });
    try {
      if (w.output->pass == Pass::Totals) {
        if (first.failed) throw *first.failed;
        first.file->commit();
      } else {
        units::replaceFileAtomically(w.file, [&pieces] { return pieces->next(); });
      }
    } catch (const units::FatalError&) {
      if (!checked) finishCheck(c, w.output->pass == Pass::Check ? &*pieces : nullptr, check, report);
      throw;
    }
    if (w.output->pass == Pass::Check) {
      checked = true;
      check.finish();
      report.finish();
    }
    written.push_back(w.file);
  }
  if (!checked) finishCheck(c, nullptr, check, report);
  return written;
}

ContestResult exportContest(const ExportOptions& options, std::ostream& out) {
  Contest c = readWholeContest(options, out);
  const std::vector<WantedOutput> outputs = wantedOutputs(c);
  const std::optional<units::FatalError> refused = refusalOf(c, outputs);
  const auto totalsOutput =
      std::ranges::find(outputs, Pass::Totals, [](const WantedOutput& w) { return w.output->pass; });
  FirstOutput first = gatherTotals(c, refused || totalsOutput == outputs.end() ? nullptr : &*totalsOutput);
  if (c.options.map) c.map = renderContestMap(mapInputOf(c.log, mapTitle(c.options, c.header.values)));
  Report report(c, out);
  LogCheck check(c.log, c.header.values, [&report](const Finding& f) { report.add(f); });
  if (refused) {
    // A refused output: the check, then the refusal, and nothing written.
    finishCheck(c, nullptr, check, report);
    throw *refused;
  }
  std::vector<std::string> written;
  if (c.options.save) written.push_back(saveContestFile(c));
  for (const std::string& file : writeOutputs(c, outputs, first, check, report)) written.push_back(file);
  std::string list;
  for (const std::string& file : written) list += (list.empty() ? "" : ", ") + units::cp437ToUtf8(file);
  out << units::msg(kWritten, list) << "\n";
  return {options.strict && report.count() > 0 ? kStatusFindings : kStatusDone, units::cp437ToUtf8(c.name),
          c.band ? std::string(c.band->edi) : std::string(), c.log.validCount, c.log.claim.total};
}

// The contests of the run: the names given, and with --station the other
// contests of each one's station, each once.
std::vector<std::string> contestsOfRun(const ExportOptions& options) {
  std::vector<std::string> names;
  for (const std::string& given : options.contestNames) {
    std::vector<std::string> more{given};
    if (options.station) {
      const std::string log = units::findPathIgnoringCase(contest::logFileNameFor(contestNameOf(given)));
      const std::filesystem::path folder = std::filesystem::path(given).parent_path();
      more.clear();
      for (const std::string& n : contest::stationContests(log))
        more.push_back((folder / units::cp437ToUtf8(n)).string());
      if (!more.empty()) more.front() = given;
    }
    for (const std::string& n : more) {
      if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    }
  }
  return names;
}

// A row of the station's table: the band (or the word for the whole) and the
// contest's name in columns of the widths given, the contacts and the claim.
std::string stationRow(const std::string& band, int bandWidth, const std::string& name, int nameWidth,
                       long contacts, std::int64_t total) {
  char columns[160], count[24], claim[24];
  if (nameWidth > 0) {
    std::snprintf(columns, sizeof columns, "  %-*s %-*s", bandWidth, band.c_str(), nameWidth, name.c_str());
  } else {
    std::snprintf(columns, sizeof columns, "  %-*s", bandWidth, band.c_str());
  }
  std::snprintf(count, sizeof count, "%6ld", contacts);
  std::snprintf(claim, sizeof claim, "%9lld", static_cast<long long>(total));
  return std::string(columns) + " " + units::msg(kStationRow, count, claim) + "\n";
}

// The station at a glance: each band's contacts and claim, two contests on
// one band named, and the whole.
void printStation(const std::vector<ContestResult>& results, std::ostream& out) {
  out << "\n" << stationTitle(results.size()) << "\n";
  long contacts = 0;
  std::int64_t total = 0;
  std::vector<std::string> bands;
  for (const ContestResult& r : results) {
    const std::string band = r.band.empty() ? units::tr(kNoBand) : r.band;
    out << stationRow(band, 9, r.name, 20, r.contacts, r.total);
    if (!r.band.empty() && std::find(bands.begin(), bands.end(), r.band) != bands.end())
      out << "  " << units::msg(kTwoContestsOnABand, r.band, r.name) << "\n";
    bands.push_back(r.band);
    contacts += r.contacts;
    total += r.total;
  }
  out << stationRow(units::tr(kStationTotal), 30, "", 0, contacts, total);
}

}  // namespace

int runExporter(const ExportOptions& options, std::ostream& out) {
  const std::vector<std::string> names = contestsOfRun(options);
  if (names.size() == 1) {
    ExportOptions one = options;
    one.contestName = names.front();
    return exportContest(one, out).status;
  }
  // Each contest on its own; a contest that fails ends the run only after
  // the others are written.
  std::vector<ContestResult> results;
  std::optional<units::FatalError> failed;
  int status = kStatusDone;
  for (const std::string& name : names) {
    if (!results.empty() || failed) out << "\n";
    ExportOptions one = options;
    one.contestName = name;
    try {
      results.push_back(exportContest(one, out));
      status = std::max(status, results.back().status);
    } catch (const units::FatalError& e) {
      out << name << ": " << units::cp437ToUtf8(e.what()) << "\n";
      if (!failed) failed = e;
    }
  }
  if (!results.empty()) printStation(results, out);
  out.flush();
  if (failed) throw *failed;
  return status;
}

}  // namespace exporter
