// The first contact of each station, kept compactly: every station found by
// its call key, its call given back as it was written, whatever the key and
// the spelling, and its line told from every other line.
#include "exporter/station_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contest/call_key.h"

namespace exporter {
namespace {

std::string capitals(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

struct Station {
  const char* call;  // as written in the log
  std::optional<long> sentNumber;
};

// Calls of every kind a log holds, each a station of its own: small letters,
// suffixes the key leaves out, prefixes, keys of 12 to 15 characters, a
// letter of code page 437.
const Station kStations[] = {
    {"DL1ABC", 1},
    {"dk2xy", 2},
    {"OK1KPA/P", 3},
    {"Sp3xyZ/mm", 4},
    {"HB9/DJ2AB/P", 5},
    {"OE/DL1ABCD/p", 6},
    {"HB9/DL1ABC/QRP", 7},
    {"ABCDEFGHIJ12", 8},
    {"ABCDEFGHIJ123", 9},
    {"DL1\x8E"
     "BC",
     10},
    {"G4ASR/A", std::nullopt},
    {"9A1CCY", 999999},
    {"ABCDEFGHIJKLMNO", 11},
};

TEST(StationIndexTest, EveryStationIsFoundAndItsCallGivenBackAsWritten) {
  StationIndex index;
  for (std::size_t i = 0; i < std::size(kStations); ++i) {
    const Station& s = kStations[i];
    const std::string key(contest::callKey(capitals(s.call)));
    ASSERT_EQ(index.find(key), StationIndex::kNone) << s.call;
    EXPECT_EQ(index.add(key, static_cast<int>(10 * i + 1), s.sentNumber, s.call, s.call), i) << s.call;
  }
  for (std::size_t i = 0; i < std::size(kStations); ++i) {
    const Station& s = kStations[i];
    const std::uint32_t station = index.find(std::string(contest::callKey(capitals(s.call))));
    ASSERT_EQ(station, i) << s.call;
    EXPECT_EQ(index.serial(station), static_cast<int>(10 * i + 1)) << s.call;
    EXPECT_EQ(index.sentNumber(station), s.sentNumber) << s.call;
    std::string call = "vorher ";
    index.appendCall(call, station);
    EXPECT_EQ(call, std::string("vorher ") + s.call);
  }
  // Keys near those kept are other stations.
  for (const char* other : {"DL1AB", "DL1ABCD", "DK2XY/P", "OK1KPB", "ABCDEFGHIJ1", "ABCDEFGHIJ124", "DL1"}) {
    EXPECT_EQ(index.find(other), StationIndex::kNone) << other;
  }
}

TEST(StationIndexTest, ManyStationsKeepTheirFirstContacts) {
  StationIndex index;
  auto callOf = [](int k) {
    std::string call = k % 3 == 0 ? "DL" : "OK";
    call += static_cast<char>('0' + k % 10);
    for (int n = k / 10; n > 0; n /= 26) call += static_cast<char>('A' + n % 26);
    return k % 7 == 0 ? call + "/P" : call;
  };
  constexpr int kCount = 200000;
  for (int k = 1; k <= kCount; ++k) {
    const std::string call = callOf(k);
    const std::string_view key = contest::callKey(call);
    if (index.find(key) != StationIndex::kNone) continue;
    index.noteRecord(k, index.add(key, k, k, call, call));
  }
  EXPECT_EQ(index.size(), static_cast<std::size_t>(kCount));
  for (int k = 1; k <= kCount; k += 997) {
    const std::string call = callOf(k);
    const std::uint32_t station = index.find(contest::callKey(call));
    ASSERT_NE(station, StationIndex::kNone) << call;
    EXPECT_EQ(index.stationOf(k), station) << call;
    EXPECT_EQ(index.serial(station), k) << call;
    std::string written;
    index.appendCall(written, station);
    EXPECT_EQ(written, call);
  }
  EXPECT_EQ(index.stationOf(kCount + 1), StationIndex::kNone);
}

TEST(StationIndexTest, OnlyTheFirstContactsOwnLineIsTheSameLine) {
  const std::string line =
      "15.06.2024  14:05   DK2XY            59001   59011   JO62RN       7                 ";
  StationIndex index;
  const std::uint32_t station = index.add("DK2XY", 1, 1, "DK2XY", line);
  EXPECT_TRUE(index.sameLine(station, line));
  for (std::size_t at : {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{40}, line.size() - 1}) {
    std::string other = line;
    other[at] = other[at] == ' ' ? '1' : ' ';
    EXPECT_FALSE(index.sameLine(station, other)) << at;
  }
  EXPECT_FALSE(index.sameLine(station, line.substr(0, line.size() - 1)));
  EXPECT_FALSE(index.sameLine(station, line + " "));
}

}  // namespace
}  // namespace exporter
