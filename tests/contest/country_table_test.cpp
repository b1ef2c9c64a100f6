// Loading "laender.dat" and counting log lines per country: the cases of the
// prefix rule as a table, records of one name as one country, the end mark and
// the UTF-8 file, and the index checked against a plain substring search over
// every list on random calls and lists.
#include "contest/country_table.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/contest_writer.h"
#include "tests/support/english_messages.h"
#include "tests/support/scratch_dir.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace contest {
namespace {

contest::CountryTable tableOf(const std::vector<std::string>& lines) {
  contest::CountryTable table;
  contest::fillCountryTable(table, lines);
  return table;
}

std::vector<std::int64_t> tallies(const contest::CountryTable& table) {
  std::vector<std::int64_t> result;
  for (const contest::Country& c : table.countries) result.push_back(c.tally);
  return result;
}

TEST(CountryTable, ReadsRecordsOfThreeLines) {
  contest::CountryTable t = tableOf({"Deutschland", "2", "DA DB DL ", "Italien", " 1", "I ", "Rest", "x"});
  ASSERT_EQ(t.entries.size(), 3u);
  EXPECT_EQ(t.entries[0].name, "Deutschland");
  EXPECT_EQ(t.entries[0].prefixLength, 2);
  EXPECT_EQ(t.entries[1].prefixLength, 1);
  EXPECT_EQ(t.entries[2].prefixLength, 0);  // "x" is no number
  EXPECT_EQ(t.entries[2].prefixList, "");   // cut off by the end of the file
}

TEST(CountryTable, PrefixLengthOutsideOneToThreeMatchesNothing) {
  for (const char* length : {"0", "4", "2 ", "-2", ""}) {
    contest::CountryTable t = tableOf({"X", length, "DL DL1 D "});
    contest::tallyCountries(t, "DL1ABC           ");
    EXPECT_EQ(t.countries[0].tally, 0) << "length '" << length << "'";
  }
}

TEST(CountryTable, KeepsEveryRecordOfALongFile) {
  std::vector<std::string> lines;
  for (int i = 0; i < 75; ++i) {
    lines.insert(lines.end(), {"Land " + std::to_string(i), "3", "X" + std::to_string(10 + i) + " "});
  }
  contest::CountryTable t = tableOf(lines);
  ASSERT_EQ(t.entries.size(), 75u);
  contest::tallyCountries(t, "X84ABC");
  EXPECT_EQ(t.countries[74].tally, 1);
}

TEST(TallyCountries, FollowsThePrefixRule) {
  const std::vector<std::string> file = {
      "Deutschland", "2", "DA DB DL ",  // country 1
      "Berlin",      "3", "DL1 DL7 ",   // 2: overlaps country 1
      "Italien",     "1", "I ",         // 3
      "Ohne Blank",  "2", "OK OL",      // 4: OL lacks its blank
      "Leer",        "2", "",           // 5
      "Blanks",      "1", "   ",        // 6: a list of blanks
      "Deutschland", "3", "DL1 Y21 ",   // 1 again: overlaps its first record
      "Kurz",        "3", "G   ",       // 7: the prefix "G  " and its blank
  };
  struct Case {
    const char* call;
    std::vector<std::int64_t> tally;
  };
  const Case cases[] = {
      {"DL1ABC           ", {1, 1, 0, 0, 0, 0, 0}},  // both records of country 1: once
      {"Y21ABC           ", {1, 0, 0, 0, 0, 0, 0}},  // its second record alone
      {"DB5XY            ", {1, 0, 0, 0, 0, 0, 0}},
      {"I4XCC            ", {0, 0, 1, 0, 0, 0, 0}},
      {"OK1KPA           ", {0, 0, 0, 1, 0, 0, 0}},
      {"OL5Z             ", {0, 0, 0, 0, 0, 0, 0}},
      {"dl1abc           ", {0, 0, 0, 0, 0, 0, 0}},  // case counts
      {"DLX              ", {1, 0, 0, 0, 0, 0, 0}},
      {"G                ", {0, 0, 0, 0, 0, 0, 1}},  // candidate "G   "
      {"D", {0, 0, 0, 0, 0, 0, 0}},                  // a short field: candidate "D "
      {"I", {0, 0, 1, 0, 0, 0, 0}},
      {"", {0, 0, 0, 0, 0, 0, 0}},                   // an empty call field names no country
      {"                 ", {0, 0, 0, 0, 0, 0, 0}},  // nor does one of blanks
      {"  X              ", {0, 0, 0, 0, 0, 1, 0}},  // "  " in the list of blanks
  };
  for (const Case& c : cases) {
    contest::CountryTable t = tableOf(file);
    contest::tallyCountries(t, c.call);
    EXPECT_EQ(tallies(t), c.tally) << "'" << c.call << "'";
  }
}

TEST(CountryTable, RecordsOfOneNameAreOneCountryWhereTheFirstStands) {
  contest::CountryTable t = tableOf({"Russland", "2", "R1 R3 ", "Polen", "2", "SP ", "Russland", "3",
                                     "UA1 UA3 ", "polen", "2", "SQ ", "Russland", "2", "R1 "});
  ASSERT_EQ(t.countries.size(), 3u);
  EXPECT_EQ(t.countries[0].name, "Russland");
  EXPECT_EQ(t.countries[1].name, "Polen");
  EXPECT_EQ(t.countries[2].name, "polen");  // names are compared exactly
  ASSERT_EQ(t.entries.size(), 5u);
  EXPECT_EQ(t.entries[2].country, 0u);
  EXPECT_EQ(t.entries[4].country, 0u);
  for (const char* call : {"R1AC", "UA3ABC", "R3XYZ", "SP3XYZ"}) contest::tallyCountries(t, call);
  EXPECT_EQ(tallies(t), (std::vector<std::int64_t>{3, 1, 0}));
}

TEST(CountryTable, EndOfFileMarkEndsTheText) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> text;
  };
  const Case cases[] = {
      {{"Polen", "2", "SP ", "\x1a"}, {"Polen", "2", "SP "}},
      {{"Polen", "2", "SP \x1a"}, {"Polen", "2", "SP "}},
      {{"Polen", "2", "SP \r\x1a"}, {"Polen", "2", "SP "}},
      {{"Polen", "2", "SP ", "\x1a\x1a", "Litauen", "2", "LY "}, {"Polen", "2", "SP "}},
      {{"\x1a"}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(contest::countryFileText(c.lines), c.text) << "case " << (&c - cases);
    EXPECT_EQ(tableOf(contest::countryFileText(c.lines)).entries.size(), (c.text.size() + 2) / 3);
  }
}

TEST(CountryTable, Utf8FileIsConvertedAndAnyOtherStaysCp437) {
  struct Case {
    std::vector<std::string> lines;
    std::string name;
  };
  const Case cases[] = {
      {{"\xC3\x96sterreich", "2", "OE "}, "\x99sterreich"},              // UTF-8 "Österreich"
      {{"\x99sterreich", "2", "OE "}, "\x99sterreich"},                  // CP437 already
      {{"\xC3\x96sterreich", "2", "OE ", "\x94"}, "\xC3\x96sterreich"},  // not UTF-8 throughout: CP437
      {{"Polen", "2", "SP "}, "Polen"},                                  // ASCII is both
      {{"K\xC3\xB6ln \xE2\x82\xAC", "2", "DL "}, "K\x94ln "},            // no euro sign in CP437
  };
  for (const Case& c : cases) {
    contest::CountryTable t = tableOf(contest::countryFileText(c.lines));
    ASSERT_FALSE(t.countries.empty());
    EXPECT_EQ(t.countries[0].name, c.name) << "case " << (&c - cases);
  }
}

// The rule as it reads: for every record, the candidate of its length, found
// anywhere in its list; a country counts a call once when any of its records
// does.
std::vector<std::int64_t> plainTally(const contest::CountryTable& t, const std::vector<std::string>& calls) {
  std::vector<std::int64_t> result(t.countries.size());
  for (const std::string& call : calls) {
    if (call.find_first_not_of(' ') == std::string::npos) continue;
    std::vector<bool> counted(t.countries.size());
    for (const contest::CountryEntry& e : t.entries) {
      int k = e.prefixLength;
      if (k < 1 || k > 3) continue;
      std::string candidate = call.substr(0, static_cast<std::size_t>(k)) + " ";
      if (e.prefixList.find(candidate) != std::string::npos) counted[e.country] = true;
    }
    for (std::size_t i = 0; i < counted.size(); ++i) result[i] += counted[i] ? 1 : 0;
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
    // Ten names over thirty records, so most countries have several.
    for (int i = 0; i < 30; ++i) {
      lines.insert(lines.end(),
                   {"L" + std::to_string(random() % 10), std::to_string(random() % 5), text(16)});
    }
    contest::CountryTable t = tableOf(lines);
    std::vector<std::string> calls;
    calls.reserve(200);
    for (int i = 0; i < 200; ++i) calls.push_back(text(5));
    for (const std::string& call : calls) contest::tallyCountries(t, call);
    ASSERT_EQ(tallies(t), plainTally(t, calls)) << "round " << round;
  }
}

class CountryFileTest : public ::testing::Test {
 protected:
  test_support::ScratchDir dir{"evaluator"};
};

TEST_F(CountryFileTest, UnixEditorsFileReadsAsTheDosFile) {
  // Saved by a Linux editor (UTF-8, LF) and by a DOS editor (CP437, CR LF, Ctrl+Z).
  test_support::writeFile(dir / "unix.dat", "\xC3\x96sterreich\n2\nOE \nD\xC3\xA4nemark\n2\nOZ \n");
  test_support::writeFile(dir / "dos.dat", "\x99sterreich\r\n2\r\nOE \r\nD\x84nemark\r\n2\r\nOZ \r\n\x1a");
  contest::CountryTable unix, dos;
  contest::loadCountryTable(unix, (dir / "unix.dat").string());
  contest::loadCountryTable(dos, (dir / "dos.dat").string());
  ASSERT_EQ(dos.countries.size(), 2u);
  ASSERT_EQ(unix.countries.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(unix.countries[i].name, dos.countries[i].name);
  EXPECT_EQ(dos.countries[1].name, "D\x84nemark");
}

TEST_F(CountryFileTest, FoundWhateverTheCaseAndMissingIsAnError) {
  test_support::writeFile(dir / "LAENDER.DAT", test_support::crlfLines({"Polen", "2", "SP SQ "}));
  contest::CountryTable t;
  contest::loadCountryTable(t, (dir / "laender.dat").string());
  ASSERT_EQ(t.entries.size(), 1u);
  EXPECT_EQ(t.entries[0].prefixList, "SP SQ ");
  try {
    contest::loadCountryTable(t, (dir / "nowhere" / "laender.dat").string());
    FAIL() << "no error";
  } catch (const units::FatalError& e) {
    EXPECT_NE(std::string(e.what()).find("laender.dat"), std::string::npos) << e.what();
  }
}

// What a program adds to that error: where a country file is to be had.
TEST(WhereCountryFilesAreTest, TheSourcesAndTheInstalledFolderInBothLanguages) {
  EXPECT_EQ(
      contest::whereCountryFilesAre("/opt/t\xC3\xA4st"),
      units::utf8ToCp437("Eine laender.dat liegt den Quellen bei (data/laender.dat) und wird mitinstalliert "
                         "(/opt/täst/laender.dat): eine davon in den aktuellen Ordner kopieren."));
  const test_support::EnglishMessages english;
  EXPECT_EQ(contest::whereCountryFilesAre("/opt/t\xC3\xA4st"),
            units::utf8ToCp437("A laender.dat comes with the sources (data/laender.dat) and is installed too "
                               "(/opt/täst/laender.dat): copy one of them into the current folder."));
}

}  // namespace
}  // namespace contest
