// The countries and their callsign prefixes from "laender.dat", and the tally
// of log lines per country. Entries keep the order of the file. A line counts
// for every entry whose prefix list holds the line's candidate of that entry's
// prefix length (the first 1, 2 or 3 characters of the call field and a
// blank) anywhere, as a plain substring; the index answers exactly that with
// a few hash look-ups per line instead of a search through every list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
  // (see country_table.cpp); value: the entries whose list holds the candidate.
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> index;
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
