// map_sample CONTEST [OUT.svg [NAME]]: the map of a contest's files (CONTEST is the
// name with its folder, laender.dat is read from the same folder), for trying
// the map without the exporter; NAME is the contest name of the title
// block. The findings go to standard error.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "contest/big_squares.h"
#include "contest/contest_files.h"
#include "contest/country_table.h"
#include "contest/log_record.h"
#include "contest/station_file.h"
#include "exporter/map/contest_map.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace {

// A text of blanks only gives an empty string. Past that test a last non-blank is sure to exist,
// so the length needs no second check.
std::string trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Goes through the log once and does the work mapInputOf does from an ExportLog, but counts the
// totals itself. The country and big square tables are filled record by record and read out only
// after the loop.
exporter::MapInput readContest(const std::string& name) {
  exporter::MapInput input;
  contest::StationData station =
      contest::readStationTexts(contest::stationFileNameFor(name), contest::kEvaluatorTextLengths);
  input.ownCall = station.ownCall;
  input.ownLocator = station.ownLocator;
  input.scoringGroup = station.group;
  evaluator::CountryTable countries;
  evaluator::loadCountryTable(countries,
                              (std::filesystem::path(name).parent_path() / "laender.dat").string());
  evaluator::BigSquareTable squares;
  evaluator::clearBigSquares(squares);
  std::ifstream log(contest::logFileNameFor(name), std::ios::binary);
  std::string line;
  std::getline(log, line);  // the title line
  while (std::getline(log, line)) {
    // The log is opened as binary, so getline leaves the carriage return of a CR LF line end in
    // place.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    contest::LogLineFields fields = contest::splitLogLine(line);
    // The serial is the place in the list, counted from 1. Points that cannot be read become 0 km,
    // yet the record still joins the contacts.
    exporter::MapContact contact{static_cast<std::int64_t>(input.contacts.size() + 1), trimmed(fields.call),
                                 trimmed(fields.locator), contest::pointsValue(fields.pointsText).value_or(0),
                                 contest::isDuplicateRecord(line)};
    // Taken from the first record whose leading ten characters are not all blank; min keeps the
    // cut inside a shorter line.
    if (input.date.empty()) input.date = trimmed(line.substr(0, std::min<std::size_t>(10, line.size())));
    // Counts only records with readable points, so contactCount can be smaller than
    // contacts.size().
    if (contest::pointsValue(fields.pointsText)) ++input.contactCount;
    input.points += contact.km;
    // The strict comparison keeps the earlier of two equally long contacts.
    if (contact.km > input.longest.km) input.longest = contact;
    evaluator::tallyCountries(countries, fields.call);
    evaluator::tallyBigSquare(squares, fields.locator);
    input.contacts.push_back(contact);
  }
  // Sorted before the copy, so workedSquares takes over the sorted order.
  evaluator::sortBigSquares(squares);
  for (int i = 0; i < squares.used; ++i)
    input.workedSquares.push_back({squares.slots[i].key, squares.slots[i].count});
  input.bigSquareCount = squares.used;
  for (const evaluator::Country& country : countries.countries) {
    if (country.tally > 0) input.countries.push_back(country.name);
  }
  input.countryCount = static_cast<std::int64_t>(input.countries.size());
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::cerr << "Aufruf: map_sample KONTEST [KARTE.svg [NAME]]\n";
    return 1;
  }
  try {
    exporter::MapInput input = readContest(argv[1]);
    // The argument is taken as UTF-8, while the texts of MapInput are CP437.
    if (argc == 4) input.contestName = units::utf8ToCp437(argv[3]);
    exporter::ContestMap map = exporter::renderContestMap(input);
    for (const std::string& finding : map.findings) std::cerr << units::cp437ToUtf8(finding) << '\n';
    std::string out = argc >= 3 ? argv[2] : std::string(argv[1]) + ".svg";
    std::ofstream file(out, std::ios::binary);
    file << map.svg;
    // The flush forces the buffered text out, so a full disk shows here; a file that could not be
    // opened fails the same test.
    if (!file.flush()) {
      std::cerr << out << " kann nicht geschrieben werden\n";
      return 1;
    }
  } catch (const units::FatalError& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}
