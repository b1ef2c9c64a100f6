// The countries and their callsign prefixes from "laender.dat", and the tally
// of log lines per country. Records keep the order of the file; records of the
// same name are one country, which stands where its first record stands. A
// line counts for a country when any of its records' prefix lists holds the
// line's candidate of that record's prefix length (the first 1, 2 or 3
// characters of the call field and a blank) anywhere, as a plain substring,
// and counts once however many of its records do. The index answers that
// with hash look-ups instead of a search through every list, and remembers
// the answer for each beginning of a call, so a line usually costs one
// look-up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "evaluator/flat_index.h"

namespace evaluator {

// One record of three lines.
struct CountryEntry {
  std::string name;           // at most 80 characters
  int prefixLength = 0;       // 1, 2 or 3; any other value matches nothing
  std::string prefixList;     // at most 120 characters, each prefix followed by a blank
  std::uint32_t country = 0;  // its place in CountryTable::countries
};

struct Country {
  std::string name;
  std::int64_t tally = 0;  // log lines that any of its records matched
};

struct CountryTable {
  std::vector<CountryEntry> entries;  // the records in file order
  std::vector<Country> countries;     // one per name, in the order of its first record
  // Key: prefix length, candidate length and candidate bytes packed together
  // (see country_table.cpp); value: the place in `matches` of the entry
  // numbers whose list holds the candidate.
  FlatIndex index;
  std::vector<std::vector<std::uint32_t>> matches;
  // Which countries a call matches depends only on its first three characters
  // (fewer in a shorter field): the answer for each beginning seen so far, as
  // a place in `matches` of country numbers.
  FlatIndex byBeginning;
  // The same answer for the usual beginning, three letters, digits or "/",
  // indexed by the three characters: 0 not asked yet, 1 no country, 2 + n
  // country n alone, kSeveral when it is more than one (then `byBeginning`).
  std::vector<std::uint32_t> byThreeCharacters;
  static constexpr std::uint32_t kSeveral = 0xFFFFFFFFu;
};

inline constexpr const char* kCountryFileName = "laender.dat";

// Reads the file (found without regard to letter case) into the table; every
// record is kept, however many. Throws FatalError when it cannot be read.
void loadCountryTable(CountryTable& table, const std::string& path = kCountryFileName);

// The file's lines as the table reads them: a DOS end-of-file mark (Ctrl+Z)
// ends the text where it stands, and a text that is valid UTF-8 and holds
// other characters than ASCII (saved by a Linux editor) is converted to
// CP437; any other text is CP437 already.
std::vector<std::string> countryFileText(std::vector<std::string> lines);

// Fills the table from the file's lines, three to a record; a record cut off by
// the end of the file has its missing lines empty.
void fillCountryTable(CountryTable& table, const std::vector<std::string>& lines);

// Counts one log line, given its call field, once for every matching country.
// A call field that is empty or all blanks names no country and counts
// nowhere.
void tallyCountries(CountryTable& table, std::string_view call);

}  // namespace evaluator
