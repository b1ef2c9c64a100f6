// data/laender.dat against the list it is generated from (scripts/generate-
// laender), read here by a reader of its own: every call of MASTER.SCP that
// cty.dat places by a prefix of up to three characters counts for exactly one
// country, and all calls of one entity for the same country, a different one
// for each entity; the few that only cty.dat's exceptions place (an exact call
// or a longer prefix) count for one country at most. Both files come with
// Debian's hamradio-files, which scripts/install-deps installs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "contest/country_table.h"
#include "contest/log_record.h"
#include "tests/support/scratch_dir.h"
#include "units/files/file_io.h"
#include "units/text/cp437.h"

namespace contest {
namespace {

const std::filesystem::path kShare = TARVIK_HAMRADIO_FILES;
const std::filesystem::path kCountryFile = std::filesystem::path(TARVIK_SOURCE_DIR) / "data" / "laender.dat";

// cty.dat: "Name: zones: continent: position: offset: primary prefix:", then
// the entity's prefixes and its exact calls ("=CALL"), separated by commas and
// ended by a semicolon; zone and other overrides follow an item in brackets.
struct CtyList {
  std::vector<std::string> names;
  std::map<std::string, int> prefixes, calls;
  std::size_t longest = 0;

  struct Placement {
    int entity = -1;  // -1: no entity
    bool byException = false;
  };

  // Exact calls first, then the longest prefix; placed by an exception when
  // the prefixes of up to three characters alone give another entity or none.
  Placement place(const std::string& call) const {
    int byShortPrefix = longestPrefix(call, 3);
    auto exact = calls.find(call);
    int entity = exact != calls.end() ? exact->second : longestPrefix(call, longest);
    return {entity, entity != byShortPrefix};
  }

  int longestPrefix(const std::string& call, std::size_t maxLength) const {
    for (std::size_t n = std::min(call.size(), maxLength); n > 0; --n) {
      if (auto it = prefixes.find(call.substr(0, n)); it != prefixes.end()) return it->second;
    }
    return -1;
  }
};

CtyList readCty(const std::filesystem::path& file) {
  std::string text = test_support::readFile(file);
  CtyList list;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(';', start)) != std::string::npos; start = end + 1) {
    std::string record = text.substr(start, end - start);
    std::size_t colon = record.find(':'), items = 0;
    for (int i = 0; i < 8 && items != std::string::npos; ++i) items = record.find(':', items + 1);
    if (colon == std::string::npos || items == std::string::npos) continue;
    std::string name = record.substr(0, colon);
    name.erase(0, name.find_first_not_of(" \r\n"));
    const int entity = static_cast<int>(list.names.size());
    list.names.push_back(name);
    std::stringstream in(record.substr(items + 1));
    for (std::string item; std::getline(in, item, ',');) {
      item.erase(std::remove_if(item.begin(), item.end(), [](unsigned char c) { return std::isspace(c); }),
                 item.end());
      item.resize(std::min(item.size(), item.find_first_of("([<{~")));
      if (item.empty()) continue;
      if (item[0] == '=') {
        list.calls.emplace(item.substr(1), entity);
      } else {
        list.prefixes.emplace(item, entity);
        list.longest = std::max(list.longest, item.size());
      }
    }
  }
  return list;
}

std::vector<std::string> masterCalls() {
  std::ifstream in(kShare / "MASTER.SCP");
  std::vector<std::string> calls;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    if (!line.empty() && line[0] != '#') calls.push_back(line);
  }
  return calls;
}

// The countries a call counts for, as the evaluator counts it from the call
// piece of a log line.
std::vector<std::string> countriesOf(contest::CountryTable& table, const std::string& call) {
  std::vector<std::int64_t> before;
  for (const contest::Country& c : table.countries) before.push_back(c.tally);
  const contest::RecordColumn piece = contest::kCallPiece;
  contest::tallyCountries(table, contest::padToColumn(call, piece).substr(0, piece.width));
  std::vector<std::string> names;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (table.countries[i].tally != before[i]) names.push_back(units::cp437ToUtf8(table.countries[i].name));
  }
  return names;
}

class GeneratedCountryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"cty.dat", "MASTER.SCP"}) {
      ASSERT_TRUE(std::filesystem::exists(kShare / name))
          << (kShare / name) << " fehlt: scripts/install-deps";
    }
    contest::loadCountryTable(table, kCountryFile.string());
  }
  contest::CountryTable table;
};

TEST_F(GeneratedCountryFileTest, EveryRecordKeepsTheFormatsLimits) {
  std::vector<std::string> lines = units::readLines(kCountryFile.string());
  ASSERT_EQ(lines.size() % 3, 0u);
  for (std::size_t i = 0; i < lines.size(); i += 3) {
    EXPECT_LE(lines[i].size(), 80u) << lines[i];
    const std::string& length = lines[i + 1];
    ASSERT_TRUE(length == "1" || length == "2" || length == "3") << lines[i] << ": " << length;
    const std::size_t k = static_cast<std::size_t>(length[0] - '0');
    const std::string& list = lines[i + 2];
    EXPECT_LE(list.size(), 120u) << lines[i];
    EXPECT_EQ(list.size() % (k + 1), 0u) << lines[i] << ": " << list;
    for (std::size_t at = k; at < list.size(); at += k + 1)
      EXPECT_EQ(list[at], ' ') << lines[i] << ": " << list;
  }
}

TEST_F(GeneratedCountryFileTest, EveryCallOfMasterScpCountsForTheCountryOfItsEntity) {
  const CtyList cty = readCty(kShare / "cty.dat");
  ASSERT_GT(cty.names.size(), 300u);
  EXPECT_EQ(table.countries.size(), cty.names.size());  // every entity, each once
  const std::vector<std::string> calls = masterCalls();
  ASSERT_GT(calls.size(), 50000u);

  std::map<int, std::string> countryOfEntity;
  std::map<std::string, int> entityOfCountry;
  std::size_t placed = 0, exceptions = 0, faults = 0;
  std::string report;
  auto fault = [&](const std::string& text) {
    if (++faults <= 20) report += text + "\n";
  };
  for (const std::string& call : calls) {
    CtyList::Placement p = cty.place(call);
    if (p.entity < 0) continue;
    ++placed;
    std::vector<std::string> countries = countriesOf(table, call);
    if (p.byException) {
      ++exceptions;
      if (countries.size() > 1) fault(call + ": " + std::to_string(countries.size()) + " Länder");
      continue;
    }
    if (countries.size() != 1) {
      fault(call + " (" + cty.names[p.entity] + "): " + std::to_string(countries.size()) + " Länder");
      continue;
    }
    auto [country, newEntity] = countryOfEntity.try_emplace(p.entity, countries[0]);
    if (country->second != countries[0]) fault(call + ": " + countries[0] + " statt " + country->second);
    auto [entity, newCountry] = entityOfCountry.try_emplace(countries[0], p.entity);
    if (entity->second != p.entity) {
      fault(call + ": " + countries[0] + " für " + cty.names[p.entity] + " und " + cty.names[entity->second]);
    }
  }
  EXPECT_EQ(faults, 0u) << report;
  EXPECT_GT(placed, calls.size() * 99 / 100);
  EXPECT_LT(exceptions * 100, placed) << exceptions << " von " << placed;  // few
}

TEST_F(GeneratedCountryFileTest, CallsOfThePrefixesTheHandWrittenFileMissedCountForTheirCountry) {
  struct Case {
    const char* call;
    const char* country;
  };
  const Case cases[] = {
      {"DL1ABC", "Deutschland"},
      {"Y21ABC", "Deutschland"},
      {"R1AC", "Russland"},
      {"R3XYZ", "Russland"},
      {"U1BD", "Russland"},
      {"UA3ABC", "Russland"},
      {"R9JBF", "Asiatisches Russland"},
      {"UA2FF", "Kaliningrad"},
      {"TK5EP", "Korsika"},
      {"CU2AF", "Azoren"},
      {"JW7QIA", "Svalbard"},
      {"JX2US", "Jan Mayen"},
      {"GM3ABC", "Schottland"},
      {"G4ASR", "England"},
      {"5B4AAA", "Zypern"},
      {"P33W", "Zypern"},
      {"F5ABC", "Frankreich"},
      {"F/DL1ABC", "Frankreich"},
      {"TM2A", "Frankreich"},
      {"HB9XC", "Schweiz"},
      {"HB0XYZ", "Liechtenstein"},
      {"OE3XMA", "Österreich"},
      {"OH2BH", "Finnland"},
      {"OH0Z", "Åland"},
      {"I4XCC", "Italien"},
      {"IT9ABC", "Sizilien"},
      {"K1AR", "Vereinigte Staaten"},
      {"KH6ABC", "Hawaii"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(countriesOf(table, c.call), std::vector<std::string>{c.country}) << c.call;
  }
}

}  // namespace
}  // namespace contest
