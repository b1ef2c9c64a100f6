// The index holds, for every entry of prefix length k and every candidate
// length m that a call can give it (m = min(k, length of the call field) + 1),
// each distinct piece of m characters of the entry's list that ends in a
// blank: a candidate ends in a blank, so only such pieces can equal it. A look-
// up of the candidate then finds exactly the entries whose list holds it.
#include "evaluator/country_table.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "contest/number_rule.h"
#include "units/files/case_insensitive_path.h"
#include "units/files/file_io.h"
#include "units/text/cp437.h"

namespace evaluator {
namespace {

constexpr std::size_t kMaxNameLength = 80;
constexpr std::size_t kMaxPrefixListLength = 120;
constexpr int kMaxPrefixLength = 3;

// Prefix length k, piece length m (2..4) and the piece's bytes in one word.
std::uint64_t indexKey(int k, std::string_view piece) {
  std::uint64_t key = static_cast<std::uint64_t>(k) << 40 | static_cast<std::uint64_t>(piece.size()) << 32;
  for (std::size_t i = 0; i < piece.size(); ++i) {
    key |= static_cast<std::uint64_t>(static_cast<unsigned char>(piece[i])) << (8 * i);
  }
  return key;
}

std::string lineOr(const std::vector<std::string>& lines, std::size_t i) {
  return i < lines.size() ? lines[i] : std::string();
}

int prefixLengthOf(const std::string& line) {
  contest::NumberConversion n = contest::convertNumber(line);
  if (n.errorPosition != 0 || n.value < 1 || n.value > kMaxPrefixLength) return 0;
  return static_cast<int>(n.value);
}

void indexEntry(CountryTable& table, std::uint32_t entryNumber) {
  const CountryEntry& entry = table.entries[entryNumber - 1];
  std::string_view list = entry.prefixList;
  for (std::size_t m = 2; m <= static_cast<std::size_t>(entry.prefixLength) + 1; ++m) {
    for (std::size_t end = m; end <= list.size(); ++end) {
      if (list[end - 1] != ' ') continue;
      std::uint32_t& place = table.index.insert(indexKey(entry.prefixLength, list.substr(end - m, m)));
      if (place == FlatIndex::kNone) {
        place = static_cast<std::uint32_t>(table.matches.size());
        table.matches.emplace_back();
      }
      std::vector<std::uint32_t>& hits = table.matches[place];
      // Entries are indexed in order, so a repeat of this entry is the last one.
      if (hits.empty() || hits.back() != entryNumber) hits.push_back(entryNumber);
    }
  }
}

// The countries a call beginning matches, found through the index, as a new
// place in `matches`.
std::uint32_t matchBeginning(CountryTable& table, std::string_view beginning) {
  std::vector<std::uint32_t> found;
  char candidate[kMaxPrefixLength + 1];
  for (int k = 1; k <= kMaxPrefixLength; ++k) {
    std::size_t taken = std::min(static_cast<std::size_t>(k), beginning.size());
    std::copy_n(beginning.begin(), taken, candidate);
    candidate[taken] = ' ';
    std::uint32_t place = table.index.find(indexKey(k, std::string_view(candidate, taken + 1)));
    if (place == FlatIndex::kNone) continue;
    for (std::uint32_t entryNumber : table.matches[place])
      found.push_back(table.entries[entryNumber - 1].country);
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  table.matches.push_back(std::move(found));
  return static_cast<std::uint32_t>(table.matches.size() - 1);
}

// The characters of the usual beginning as 1..37; 0 for any other.
constexpr int kCallCharacters = 37;
constexpr std::array<std::uint8_t, 256> kCallCharacter = [] {
  std::array<std::uint8_t, 256> code{};
  int next = 1;
  for (char c = 'A'; c <= 'Z'; ++c) code[static_cast<unsigned char>(c)] = static_cast<std::uint8_t>(next++);
  for (char c = '0'; c <= '9'; ++c) code[static_cast<unsigned char>(c)] = static_cast<std::uint8_t>(next++);
  code['/'] = static_cast<std::uint8_t>(next);
  return code;
}();

// The place in `matches` of the countries a beginning matches, from the
// memory of `byBeginning` or found now.
std::uint32_t placeOfBeginning(CountryTable& table, std::string_view beginning) {
  std::uint64_t key = indexKey(0, beginning);
  std::uint32_t place = table.byBeginning.find(key);
  if (place == FlatIndex::kNone) place = table.byBeginning.insert(key) = matchBeginning(table, beginning);
  return place;
}

}  // namespace

std::vector<std::string> countryFileText(std::vector<std::string> lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::size_t mark = lines[i].find('\x1a');
    if (mark == std::string::npos) continue;
    lines[i].resize(mark);
    if (!lines[i].empty() && lines[i].back() == '\r') lines[i].pop_back();
    lines.resize(lines[i].empty() ? i : i + 1);
    break;
  }
  bool ascii = true, utf8 = true;
  for (const std::string& line : lines) {
    ascii = ascii && std::all_of(line.begin(), line.end(), [](char c) { return (c & 0x80) == 0; });
    utf8 = utf8 && units::isUtf8(line);
  }
  if (!ascii && utf8) {
    for (std::string& line : lines) line = units::utf8ToCp437(line);
  }
  return lines;
}

void fillCountryTable(CountryTable& table, const std::vector<std::string>& lines) {
  table.entries.clear();
  table.countries.clear();
  std::unordered_map<std::string, std::uint32_t> countryOfName;
  table.index.clear();
  table.matches.clear();
  table.byBeginning.clear();
  table.byThreeCharacters.assign(kCallCharacters * kCallCharacters * kCallCharacters, 0);
  for (std::size_t first = 0; first < lines.size(); first += 3) {
    CountryEntry entry;
    entry.name = lineOr(lines, first).substr(0, kMaxNameLength);
    entry.prefixLength = prefixLengthOf(lineOr(lines, first + 1));
    entry.prefixList = lineOr(lines, first + 2).substr(0, kMaxPrefixListLength);
    auto [place, isNew] =
        countryOfName.try_emplace(entry.name, static_cast<std::uint32_t>(table.countries.size()));
    if (isNew) table.countries.push_back(Country{entry.name, 0});
    entry.country = place->second;
    table.entries.push_back(std::move(entry));
    indexEntry(table, static_cast<std::uint32_t>(table.entries.size()));
  }
}

void loadCountryTable(CountryTable& table, const std::string& path) {
  fillCountryTable(table, countryFileText(units::readLines(units::findPathIgnoringCase(path))));
}

void tallyCountries(CountryTable& table, std::string_view call) {
  if (call.size() >= static_cast<std::size_t>(kMaxPrefixLength)) {
    unsigned a = kCallCharacter[static_cast<unsigned char>(call[0])];
    unsigned b = kCallCharacter[static_cast<unsigned char>(call[1])];
    unsigned c = kCallCharacter[static_cast<unsigned char>(call[2])];
    if (a != 0 && b != 0 && c != 0 && !table.byThreeCharacters.empty()) {
      std::uint32_t& known =
          table.byThreeCharacters[((a - 1) * kCallCharacters + (b - 1)) * kCallCharacters + (c - 1)];
      if (known == 0) {
        const std::vector<std::uint32_t>& found =
            table.matches[placeOfBeginning(table, call.substr(0, kMaxPrefixLength))];
        known = found.empty() ? 1 : found.size() == 1 ? found[0] + 2 : CountryTable::kSeveral;
      }
      if (known != CountryTable::kSeveral) {
        if (known >= 2) ++table.countries[known - 2].tally;
        return;
      }
    }
  }
  if (call.find_first_not_of(' ') == std::string_view::npos) return;
  std::uint32_t place = placeOfBeginning(table, call.substr(0, kMaxPrefixLength));
  for (std::uint32_t country : table.matches[place]) ++table.countries[country].tally;
}

}  // namespace evaluator
