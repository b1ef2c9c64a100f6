// The countries and their callsign prefixes from "laender.dat", and the tally
// of log lines per country. Entries keep the order of the file. A line counts
// for every entry whose prefix list holds the line's candidate of that entry's
// prefix length (the first 1, 2 or 3 characters of the call field and a
// blank) anywhere, as a plain substring; the index answers exactly that with
// hash look-ups instead of a search through every list, and remembers the
// answer for each beginning of a call, so a line usually costs one look-up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contest/flat_index.h"

namespace evaluator {

struct CountryEntry {
  std::string name;        // at most 80 characters
  int prefixLength = 0;    // 1, 2 or 3; any other value matches nothing
  std::string prefixList;  // at most 120 characters, each prefix followed by a blank
  std::int64_t tally = 0;
};

struct CountryTable {
  std::vector<CountryEntry> entries;  // entry i is entries[i - 1]; countryCount is its size
  // Key: prefix length, candidate length and candidate bytes packed together
  // (see country_table.cpp); value: the place in `matches` of the entry
  // numbers whose list holds the candidate.
  FlatIndex index;
  std::vector<std::vector<std::uint32_t>> matches;
  // Which entries a call matches depends only on its first three characters
  // (fewer in a shorter field): the answer for each beginning seen so far,
  // as a place in `matches`.
  FlatIndex byBeginning;
};

inline constexpr const char* kCountryFileName = "laender.dat";

// Reads the file (found without regard to letter case) into the table; every
// record is kept, however many. Throws FatalError when it cannot be read.
void loadCountryTable(CountryTable& table, const std::string& path = kCountryFileName);

// Fills the table from the file's lines, three to a record; a record cut off by
// the end of the file has its missing lines empty.
void fillCountryTable(CountryTable& table, const std::vector<std::string>& lines);

// Counts one log line, given its call field, for every matching entry. A call
// field that is empty or all blanks names no country and counts nowhere.
void tallyCountries(CountryTable& table, std::string_view call);

}  // namespace evaluator
