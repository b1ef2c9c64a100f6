// Each station's first contact in a log, found by the station's call key
// (contest/call_key.h). A log of a million stations keeps a million of them,
// so each costs a few numbers: its key packed into 80 bits, the first
// contact's place and sent serial number, a hash of its line, and how its call
// as written differs from the key (a suffix, small letters) in 32 bits. A key
// or call that does not fit (none of a call's shape) is kept as text beside
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace exporter {

class StationIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // The station of `key`; kNone for one not in the index.
  std::uint32_t find(std::string_view key) const;

  // Takes a contact as the first of a station not yet in the index: its place
  // in the log, its sent serial number, its call as written (`key` is its
  // call key) and its line.
  std::uint32_t add(std::string_view key, int serial, std::optional<long> sentNumber, std::string_view call,
                    std::string_view line);

  // The station of the record at `serial`, as noted by the pass that found
  // the stations; kNone for a record without one.
  void noteRecord(int serial, std::uint32_t station);
  std::uint32_t stationOf(int serial) const;

  int serial(std::uint32_t station) const { return serials_[station]; }
  std::optional<long> sentNumber(std::uint32_t station) const;
  // The first contact's call as written, appended to `out`.
  void appendCall(std::string& out, std::uint32_t station) const;
  // Whether `line` is the first contact's line. Lines are compared by a
  // 64-bit hash: two different lines of one station are taken for the same
  // one about once in 2^64.
  bool sameLine(std::uint32_t station, std::string_view line) const;

  std::size_t size() const { return serials_.size(); }

 private:
  std::size_t placeOf(std::uint64_t head,
                      std::uint16_t tail) const;  // the key's slot, or the empty one it takes
  void grow();

  std::vector<std::uint32_t> slots_;  // a station + 1 at its packed key's place, 0 for none
  int shift_ = 64;
  std::unordered_map<std::string, std::uint32_t> unpackedKeys_;
  std::unordered_map<std::uint32_t, std::string> unpackedCalls_;  // by station, where a call does not fit
  // One entry per station, in the order they were added.
  std::vector<std::uint64_t> heads_;  // the packed key's first 12 characters; 0 for a key of unpackedKeys_
  std::vector<std::uint16_t> tails_;  // and the rest
  std::vector<std::int32_t> serials_, sentNumbers_;
  std::vector<std::uint64_t> lineHashes_;
  std::vector<std::uint32_t> spellings_;  // the call as written against its key; kNone: in unpackedCalls_
  std::vector<std::uint32_t> recordStations_;  // by serial
};

}  // namespace exporter
