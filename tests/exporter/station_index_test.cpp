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
    EXPECT_EQ(index.add(key, static_cast<int>(10 * i + 1), s.sentNumber, s.call), i) << s.call;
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
    index.noteRecord(k, index.add(key, k, k, call));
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

// Each station once, looked up and taken in with one call, from its probe
// or its key alike; also after its slots have outgrown their tags (the
// index of three tagged bits gives them up at its eighth station).
TEST(StationIndexTest, FindOrAddTakesEachStationOnce) {
  auto callOf = [](int k) {
    std::string call = "DL" + std::to_string(k % 10);
    for (int n = k / 10, i = 0; i < 3; n /= 26, ++i) call += static_cast<char>('A' + n % 26);
    return call;
  };
  constexpr int kCount = 700, kRecords = 3000;
  for (int taggedBits : {24, 3}) {
    StationIndex index(taggedBits);
    std::vector<int> firstSerial(kCount, 0);
    for (int serial = 1; serial <= kRecords; ++serial) {
      const int k = serial * 7919 % kCount;
      const std::string call = callOf(k);
      const std::uint32_t station = serial % 2 == 0 ? index.findOrAdd(index.probe(call), serial, serial, call)
                                                    : index.findOrAdd(call, serial, serial, call);
      const bool first = firstSerial[static_cast<std::size_t>(k)] == 0;
      if (first) firstSerial[static_cast<std::size_t>(k)] = serial;
      EXPECT_EQ(index.repeated(station), !first) << call << " " << serial;
      ASSERT_EQ(index.serial(station), firstSerial[static_cast<std::size_t>(k)]) << call << " " << taggedBits;
      EXPECT_EQ(index.find(call), station) << call;
    }
    EXPECT_EQ(index.size(), static_cast<std::size_t>(kCount)) << taggedBits;
    EXPECT_EQ(index.find("DL9ZZZ"), StationIndex::kNone);
  }
}

}  // namespace
}  // namespace exporter
