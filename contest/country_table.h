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

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contest/flat_index.h"

namespace contest {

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
  // The first of the hits of the entries whose list holds a candidate, each
  // hit naming the next: for a candidate of the characters of the usual call
  // beginning in a table indexed by them, for any other in a hash index whose
  // key is the prefix length, candidate length and candidate bytes packed
  // together (see country_table.cpp).
  std::vector<std::uint32_t> headOfPiece;
  FlatIndex index;
  struct IndexHit {
    std::uint32_t entry;  // entry i is entries[i - 1]
    std::uint32_t next;   // FlatIndex::kNone after the last
  };
  std::vector<IndexHit> hits;
  // Answers as lists of country numbers, for `byBeginning`.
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

// What a program adds when it cannot open the country file: where one is to
// be had, in the sources and installed in `installedDataDir` (UTF-8, as
// compiled in). CP437.
std::string whereCountryFilesAre(const std::string& installedDataDir);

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

// The characters of the usual call beginning as 1..37 (A-Z, 0-9, "/"); 0 for
// any other.
inline constexpr int kCallCharacters = 37;
inline constexpr std::array<std::uint8_t, 256> kCallCharacter = [] {
  std::array<std::uint8_t, 256> code{};
  int next = 1;
  for (char c = 'A'; c <= 'Z'; ++c) code[static_cast<unsigned char>(c)] = static_cast<std::uint8_t>(next++);
  for (char c = '0'; c <= '9'; ++c) code[static_cast<unsigned char>(c)] = static_cast<std::uint8_t>(next++);
  code['/'] = static_cast<std::uint8_t>(next);
  return code;
}();

// tallyCountries for a call whose beginning byThreeCharacters does not answer.
void tallyCountriesByIndex(CountryTable& table, std::string_view call);

// Counts one log line, given its call field, once for every matching country.
// A call field that is empty or all blanks names no country and counts
// nowhere. A usual beginning asked before is counted here, inline.
inline void tallyCountries(CountryTable& table, std::string_view call) {
  if (call.size() >= 3 && !table.byThreeCharacters.empty()) {
    unsigned a = kCallCharacter[static_cast<unsigned char>(call[0])];
    unsigned b = kCallCharacter[static_cast<unsigned char>(call[1])];
    unsigned c = kCallCharacter[static_cast<unsigned char>(call[2])];
    if (a != 0 && b != 0 && c != 0) {
      std::uint32_t known =
          table.byThreeCharacters[((a - 1) * kCallCharacters + (b - 1)) * kCallCharacters + (c - 1)];
      if (known == 1) return;
      if (known >= 2 && known != CountryTable::kSeveral) {
        ++table.countries[known - 2].tally;
        return;
      }
    }
  }
  tallyCountriesByIndex(table, call);
}

}  // namespace contest
