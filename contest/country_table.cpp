// The index holds, for every entry of prefix length k, each distinct piece of
// k + 1 characters of the entry's list that ends in a blank: a candidate of a
// call field of at least k characters is such a piece, so only these can
// equal it. A look-up of the candidate then finds exactly the entries whose
// list holds it. A shorter call field (a line that ends inside the call) has
// a shorter candidate; the lists are searched for it directly, once for each
// such beginning.
#include "contest/country_table.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "contest/messages.h"
#include "contest/number_rule.h"
#include "units/files/case_insensitive_path.h"
#include "units/files/file_io.h"
#include "units/text/cp437.h"
#include "units/text/messages.h"

namespace contest {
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

std::string_view lineOr(const std::vector<std::string>& lines, std::size_t i) {
  return i < lines.size() ? std::string_view(lines[i]) : std::string_view();
}

int prefixLengthOf(std::string_view line) {
  contest::NumberConversion n = contest::convertNumber(line);
  if (n.errorPosition != 0 || n.value < 1 || n.value > kMaxPrefixLength) return 0;
  return static_cast<int>(n.value);
}

// Where a piece of k characters and a blank whose characters are those of the
// usual call beginning has its first hit in `headOfPiece`: after the pieces
// of the shorter lengths, in the order of the characters; npos for any other
// piece, which the hash index takes.
constexpr std::size_t kPiecePlaces =
    kCallCharacters + kCallCharacters * kCallCharacters + kCallCharacters * kCallCharacters * kCallCharacters;

std::size_t placeOfPiece(std::string_view piece) {
  constexpr std::size_t kFirstPlace[] = {0, 0, kCallCharacters,
                                         kCallCharacters + kCallCharacters * kCallCharacters};
  std::size_t place = 0;
  for (std::size_t i = 0; i + 1 < piece.size(); ++i) {
    unsigned code = kCallCharacter[static_cast<unsigned char>(piece[i])];
    if (code == 0) return std::string_view::npos;
    place = place * kCallCharacters + (code - 1);
  }
  return kFirstPlace[piece.size() - 1] + place;
}

// The first hit of a piece, to read or to set.
std::uint32_t& headOf(CountryTable& table, int k, std::string_view piece) {
  if (std::size_t place = placeOfPiece(piece); place != std::string_view::npos)
    return table.headOfPiece[place];
  return table.index.insert(indexKey(k, piece));
}

std::uint32_t firstHit(const CountryTable& table, int k, std::string_view piece) {
  if (std::size_t place = placeOfPiece(piece); place != std::string_view::npos)
    return table.headOfPiece[place];
  return table.index.find(indexKey(k, piece));
}

void indexEntry(CountryTable& table, std::uint32_t entryNumber) {
  const CountryEntry& entry = table.entries[entryNumber - 1];
  if (entry.prefixLength < 1 || entry.prefixLength > kMaxPrefixLength) return;
  std::string_view list = entry.prefixList;
  const auto m = static_cast<std::size_t>(entry.prefixLength) + 1;
  for (std::size_t end = m; end <= list.size(); ++end) {
    if (list[end - 1] != ' ') continue;
    std::uint32_t& head = headOf(table, entry.prefixLength, list.substr(end - m, m));
    // Entries are indexed in order, so a repeat of this entry is the head.
    if (head != FlatIndex::kNone && table.hits[head].entry == entryNumber) continue;
    table.hits.push_back({entryNumber, head});
    head = static_cast<std::uint32_t>(table.hits.size() - 1);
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
    std::string_view text(candidate, taken + 1);
    if (taken < static_cast<std::size_t>(k)) {
      for (const CountryEntry& entry : table.entries) {
        if (entry.prefixLength == k && entry.prefixList.find(text) != std::string::npos)
          found.push_back(entry.country);
      }
      continue;
    }
    for (std::uint32_t hit = firstHit(table, k, text); hit != FlatIndex::kNone; hit = table.hits[hit].next) {
      found.push_back(table.entries[table.hits[hit].entry - 1].country);
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  table.matches.push_back(std::move(found));
  return static_cast<std::uint32_t>(table.matches.size() - 1);
}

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
  table.hits.clear();
  table.matches.clear();
  table.byBeginning.clear();
  table.byThreeCharacters.assign(kCallCharacters * kCallCharacters * kCallCharacters, 0);
  // A key for every prefix at most: the index is made in one go.
  std::size_t prefixes = 0;
  for (std::size_t i = 2; i < lines.size(); i += 3) {
    std::string_view list = std::string_view(lines[i]).substr(0, kMaxPrefixListLength);
    prefixes += static_cast<std::size_t>(std::count(list.begin(), list.end(), ' '));
  }
  table.headOfPiece.assign(kPiecePlaces, FlatIndex::kNone);
  table.hits.reserve(prefixes);
  table.entries.reserve(lines.size() / 3 + 1);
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

std::string whereCountryFilesAre(const std::string& installedDataDir) {
  return units::utf8ToCp437(units::msg(kWhereCountryFilesAre, installedDataDir));
}

void loadCountryTable(CountryTable& table, const std::string& path) {
  fillCountryTable(table, countryFileText(units::readLines(units::findPathIgnoringCase(path))));
}

void tallyCountriesByIndex(CountryTable& table, std::string_view call) {
  if (call.size() >= static_cast<std::size_t>(kMaxPrefixLength) && !table.byThreeCharacters.empty()) {
    unsigned a = kCallCharacter[static_cast<unsigned char>(call[0])];
    unsigned b = kCallCharacter[static_cast<unsigned char>(call[1])];
    unsigned c = kCallCharacter[static_cast<unsigned char>(call[2])];
    if (a != 0 && b != 0 && c != 0) {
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

}  // namespace contest
