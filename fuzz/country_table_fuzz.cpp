// The country-file reader and the country tally, against the plain rule.
// Input: the country file up to the first form feed, then calls, one a line,
// each cut to the 17 columns of the call field. Properties: every record
// keeps its limits, records of one name are one country, and each country
// counts exactly the calls whose candidate (the first 1-3 characters, as a
// record's prefix length says, and a blank) the prefix list of any of its
// records holds, once; a blank call counts nowhere.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "contest/country_table.h"
#include "fuzz/fuzz_support.h"
#include "units/files/file_io.h"

namespace fuzz {
namespace {

constexpr std::size_t kCallWidth = 17;

bool plainMatch(const contest::CountryEntry& entry, std::string_view call) {
  if (entry.prefixLength < 1 || entry.prefixLength > 3) return false;
  if (call.find_first_not_of(' ') == std::string_view::npos) return false;
  std::string candidate(call.substr(0, static_cast<std::size_t>(entry.prefixLength)));
  candidate += ' ';
  return entry.prefixList.find(candidate) != std::string::npos;
}

std::vector<std::string_view> callsOf(std::string_view text) {
  std::vector<std::string_view> calls;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    calls.push_back(text.substr(0, std::min(end, kCallWidth)));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return calls;
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzz;
  static const std::string path = scratchPath("laender.dat");
  std::string_view input = asText(data, size);
  std::size_t split = input.find('\f');
  writeFile(path, input.substr(0, split));
  std::vector<std::string_view> calls =
      callsOf(split == std::string_view::npos ? std::string_view() : input.substr(split + 1));

  contest::CountryTable table;
  contest::loadCountryTable(table, path);
  const std::size_t lines = contest::countryFileText(units::readLines(path)).size();
  FUZZ_CHECK(table.entries.size() == (lines + 2) / 3);
  FUZZ_CHECK(table.countries.size() <= table.entries.size());
  for (const contest::CountryEntry& entry : table.entries) {
    FUZZ_CHECK(entry.name.size() <= 80 && entry.prefixList.size() <= 120);
    FUZZ_CHECK(entry.prefixLength >= 0 && entry.prefixLength <= 3);
    FUZZ_CHECK(entry.country < table.countries.size() && table.countries[entry.country].name == entry.name);
  }
  for (const contest::Country& country : table.countries) FUZZ_CHECK(country.tally == 0);
  for (std::string_view call : calls) contest::tallyCountries(table, call);
  std::vector<std::int64_t> expected(table.countries.size());
  for (std::string_view call : calls) {
    std::vector<bool> counted(table.countries.size());
    for (const contest::CountryEntry& entry : table.entries) {
      if (plainMatch(entry, call)) counted[entry.country] = true;
    }
    for (std::size_t i = 0; i < counted.size(); ++i) expected[i] += counted[i] ? 1 : 0;
  }
  for (std::size_t i = 0; i < expected.size(); ++i) FUZZ_CHECK(table.countries[i].tally == expected[i]);
  return 0;
}
