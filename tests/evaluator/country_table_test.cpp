// Loading "laender.dat" and counting log lines per country: the cases of the
// prefix rule as a table, and the index checked against a plain substring
// search over every list on random calls and lists.
#include "contest/country_table.h"

#include <gtest/gtest.h>

#include <random>

#include "evaluator_fixture.h"
#include "tests/support/scratch_dir.h"
#include "units/text/fatal_error.h"

namespace evaluator {
namespace {

CountryTable tableOf(const std::vector<std::string>& lines) {
  CountryTable table;
  fillCountryTable(table, lines);
  return table;
}

std::vector<std::int64_t> tallies(const CountryTable& table) {
  std::vector<std::int64_t> result;
  for (const CountryEntry& e : table.entries) result.push_back(e.tally);
  return result;
}

TEST(CountryTable, ReadsRecordsOfThreeLines) {
  CountryTable t = tableOf({"Deutschland", "2", "DA DB DL ", "Italien", " 1", "I ", "Rest", "x"});
  ASSERT_EQ(t.entries.size(), 3u);
  EXPECT_EQ(t.entries[0].name, "Deutschland");
  EXPECT_EQ(t.entries[0].prefixLength, 2);
  EXPECT_EQ(t.entries[1].prefixLength, 1);
  EXPECT_EQ(t.entries[2].prefixLength, 0);  // "x" is no number
  EXPECT_EQ(t.entries[2].prefixList, "");   // cut off by the end of the file
}

TEST(CountryTable, PrefixLengthOutsideOneToThreeMatchesNothing) {
  for (const char* length : {"0", "4", "2 ", "-2", ""}) {
    CountryTable t = tableOf({"X", length, "DL DL1 D "});
    tallyCountries(t, "DL1ABC           ");
    EXPECT_EQ(t.entries[0].tally, 0) << "length '" << length << "'";
  }
}

TEST(CountryTable, KeepsEveryRecordOfALongFile) {
  std::vector<std::string> lines;
  for (int i = 0; i < 75; ++i) {
    lines.insert(lines.end(), {"Land " + std::to_string(i), "3", "X" + std::to_string(10 + i) + " "});
  }
  CountryTable t = tableOf(lines);
  ASSERT_EQ(t.entries.size(), 75u);
  tallyCountries(t, "X84ABC");
  EXPECT_EQ(t.entries[74].tally, 1);
}

TEST(TallyCountries, FollowsThePrefixRule) {
  const std::vector<std::string> file = {
      "Deutschland", "2", "DA DB DL ",  // 1
      "Berlin",      "3", "DL1 DL7 ",   // 2: overlaps entry 1
      "Italien",     "1", "I ",         // 3
      "Ohne Blank",  "2", "OK OL",      // 4: OL lacks its blank
      "Leer",        "2", "",           // 5
      "Blanks",      "1", "   ",        // 6: a list of blanks
      "Deutschland", "2", "DL ",        // 7: a name twice
      "Kurz",        "3", "G   ",       // 8: the prefix "G  " and its blank
  };
  struct Case {
    const char* call;
    std::vector<std::int64_t> tally;
  };
  const Case cases[] = {
      {"DL1ABC           ", {1, 1, 0, 0, 0, 0, 1, 0}},
      {"DB5XY            ", {1, 0, 0, 0, 0, 0, 0, 0}},
      {"I4XCC            ", {0, 0, 1, 0, 0, 0, 0, 0}},
      {"OK1KPA           ", {0, 0, 0, 1, 0, 0, 0, 0}},
      {"OL5Z             ", {0, 0, 0, 0, 0, 0, 0, 0}},
      {"dl1abc           ", {0, 0, 0, 0, 0, 0, 0, 0}},  // case counts
      {"DLX              ", {1, 0, 0, 0, 0, 0, 1, 0}},
      {"G                ", {0, 0, 0, 0, 0, 0, 0, 1}},  // candidate "G   "
      {"D", {0, 0, 0, 0, 0, 0, 0, 0}},                  // a short field: candidate "D "
      {"I", {0, 0, 1, 0, 0, 0, 0, 0}},
      {"", {0, 0, 0, 0, 0, 0, 0, 0}},                   // an empty call field names no country
      {"                 ", {0, 0, 0, 0, 0, 0, 0, 0}},  // nor does one of blanks
      {"  X              ", {0, 0, 0, 0, 0, 1, 0, 0}},  // "  " in the list of blanks
  };
  for (const Case& c : cases) {
    CountryTable t = tableOf(file);
    tallyCountries(t, c.call);
    EXPECT_EQ(tallies(t), c.tally) << "'" << c.call << "'";
  }
}

// The rule as it reads: for every entry, the candidate of its length, found
// anywhere in its list.
std::vector<std::int64_t> plainTally(const CountryTable& t, const std::vector<std::string>& calls) {
  std::vector<std::int64_t> result(t.entries.size());
  for (const std::string& call : calls) {
    if (call.find_first_not_of(' ') == std::string::npos) continue;
    for (std::size_t i = 0; i < t.entries.size(); ++i) {
      int k = t.entries[i].prefixLength;
      if (k < 1 || k > 3) continue;
      std::string candidate = call.substr(0, static_cast<std::size_t>(k)) + " ";
      if (t.entries[i].prefixList.find(candidate) != std::string::npos) ++result[i];
    }
  }
  return result;
}

TEST(TallyCountries, AgreesWithAPlainSearchOfEveryList) {
  std::mt19937 random(12345);
  const std::string alphabet = "AB1 ";
  auto text = [&](std::size_t maxLength) {
    std::string s(random() % (maxLength + 1), ' ');
    for (char& c : s) c = alphabet[random() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> lines;
    for (int i = 0; i < 30; ++i) lines.insert(lines.end(), {"L", std::to_string(random() % 5), text(16)});
    CountryTable t = tableOf(lines);
    std::vector<std::string> calls;
    calls.reserve(200);
    for (int i = 0; i < 200; ++i) calls.push_back(text(5));
    for (const std::string& call : calls) tallyCountries(t, call);
    ASSERT_EQ(tallies(t), plainTally(t, calls)) << "round " << round;
  }
}

class CountryFileTest : public ::testing::Test {
 protected:
  test_support::ScratchDir dir{"evaluator"};
};

TEST_F(CountryFileTest, FoundWhateverTheCaseAndMissingIsAnError) {
  test_support::writeFile(dir / "LAENDER.DAT", testing::crlfLines({"Polen", "2", "SP SQ "}));
  CountryTable t;
  loadCountryTable(t, (dir / "laender.dat").string());
  ASSERT_EQ(t.entries.size(), 1u);
  EXPECT_EQ(t.entries[0].prefixList, "SP SQ ");
  try {
    loadCountryTable(t, (dir / "nowhere" / "laender.dat").string());
    FAIL() << "no error";
  } catch (const units::FatalError& e) {
    EXPECT_NE(std::string(e.what()).find("laender.dat"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace evaluator
