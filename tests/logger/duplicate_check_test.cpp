// The duplicate check over a small log: suffixes, blanks, several matches.
#include "logger/duplicate_check.h"

#include <gtest/gtest.h>

#include "tests/support/form_fixture.h"
#include "tests/support/record.h"

namespace logger {
namespace {

// A logged contact with the given callsign.
std::string record(const std::string& call) {
  return test_support::record({.call = call, .received = "59001", .locator = "JO62QN", .points = "5"});
}

// The second contact with DL1ABC, another record than the first.
std::string secondDl1abc() {
  return test_support::record(
      {.call = "DL1ABC", .sent = "57002", .received = "59003", .locator = "JO50AA", .points = "321"});
}

class DuplicateTest : public test_support::FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    st.logTable.capacity = 10;
    st.logTable.entries = {record("DL1ABC"),
                           record("OK1XYZ/P"),
                           record("DL 2AB"),
                           record("G4ABC/QRP"),
                           record("ON4ABCDEFGHIJKLMN"),
                           secondDl1abc(),
                           "",
                           "",
                           "",
                           ""};
    st.stationData.entryCounter = 7;  // six contacts logged
  }

  bool check(const std::string& call) {
    st.currentQso.call = call;
    checkDuplicate(con, st);
    return st.currentQso.duplicate;
  }
};

TEST_F(DuplicateTest, MatchesByTheRulesOfTheCallColumn) {
  const std::pair<const char*, bool> cases[] = {
      {"OK1XYZ", true}, {"OK1XYZ/MM", true}, {"DL1ABC/P", true},
      {"DL2AB", true},  {"DL 2AB", false},   {"G4ABC/QRP", true},
      {"G4ABC", false}, {"F/DL1ABC", false}, {"ON4ABCDEFGHIJKLMN", true},
      {"DL1AB", false}, {"", false}};
  for (const auto& [call, duplicate] : cases) EXPECT_EQ(check(call), duplicate) << call;
}

TEST_F(DuplicateTest, EveryMatchSweepsAndTheLastOneIsShown) {
  EXPECT_TRUE(check("DL1ABC"));
  // Two records match: two sweeps of 50 steps of 4 ms.
  EXPECT_EQ(tones.playedMs(), 2 * 200);
  EXPECT_EQ(con.rowText(3).substr(6, 73), secondDl1abc() + "      ");
  EXPECT_EQ(con.screen().at(7, 3).attr & 0x0F, 12);  // light red
  EXPECT_EQ(con.attribute(), 0x8C);                  // the call follows blinking light red
}

TEST_F(DuplicateTest, NothingLoggedNothingCompared) {
  st.stationData.entryCounter = 1;
  EXPECT_FALSE(check("DL1ABC"));
  EXPECT_EQ(tones.playedMs(), 0);
}

TEST_F(DuplicateTest, ANewCheckReplacesTheResult) {
  EXPECT_TRUE(check("DL1ABC"));
  EXPECT_FALSE(check("DL9ZZZ"));
}

}  // namespace
}  // namespace logger
