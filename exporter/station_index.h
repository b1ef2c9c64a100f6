// Each station's first contact in a log, found by the station's call key
// (contest/call_key.h). A log of a million stations keeps a million of them,
// so each costs a few numbers: its key packed into 80 bits, the first
// contact's place and sent serial number, whether it was worked again, and
// how its call as written differs from the key (a suffix, small letters) in
// 32 bits. A key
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

  // Slots tag their stations while there are fewer than 2^`taggedBits`.
  explicit StationIndex(int taggedBits = 24) : slotMask_((1u << taggedBits) - 1), taggedBits_(taggedBits) {}

  // The station of `key`; kNone for one not in the index.
  std::uint32_t find(std::string_view key) const;

  // Takes a contact as the first of a station not yet in the index: its place
  // in the log, its sent serial number and its call as written (`key` is its
  // call key).
  std::uint32_t add(std::string_view key, int serial, std::optional<long> sentNumber, std::string_view call);

  // A key's look-up made ready: the key packed and hashed, and its place in
  // the table fetched into the cache while the caller does other work (a log
  // of a million stations misses the cache at nearly every look-up). Valid
  // as long as `key`.
  struct Probe {
    std::string_view key;
    std::uint64_t head = 0;  // the packed key; 0: it does not pack
    std::uint16_t tail = 0;
    std::uint64_t hash = 0;
  };
  Probe probe(std::string_view key) const;

  // The station of `key`; one not yet in the index is added with this contact
  // as its first (find and add in one look-up).
  std::uint32_t findOrAdd(const Probe& key, int serial, std::optional<long> sentNumber,
                          std::string_view call);
  std::uint32_t findOrAdd(std::string_view key, int serial, std::optional<long> sentNumber,
                          std::string_view call);

  // Room for up to `stations` stations and records without moving what is
  // kept (the room not taken costs no memory until it is written).
  void reserve(std::size_t stations);

  // The station of the record at `serial`, as noted by the pass that found
  // the stations; kNone for a record without one.
  void noteRecord(int serial, std::uint32_t station);
  std::uint32_t stationOf(int serial) const;

  int serial(std::uint32_t station) const { return serials_[station]; }
  std::optional<long> sentNumber(std::uint32_t station) const;
  // The first contact's call as written, appended to `out`.
  void appendCall(std::string& out, std::uint32_t station) const;
  // Whether the station was worked again after its first contact (found
  // again by findOrAdd).
  bool repeated(std::uint32_t station) const { return repeated_[station] != 0; }

  std::size_t size() const { return serials_.size(); }

 private:
  static std::uint64_t hashOf(std::uint64_t head, std::uint16_t tail);
  std::uint32_t tagOf(std::uint64_t hash) const;
  // The key's slot, or the empty one it takes.
  std::size_t placeOf(std::uint64_t head, std::uint16_t tail, std::uint64_t hash) const;
  void makeRoom();
  void rehash(std::size_t size);
  std::uint32_t addAt(const Probe& key, std::size_t place, int serial, std::optional<long> sentNumber,
                      std::string_view call);  // `place`: the key's empty slot

  // A station + 1 at its packed key's place, 0 for none; while they fit,
  // in the bits of slotMask_, a tag of the key's hash above them.
  std::vector<std::uint32_t> slots_;
  std::uint32_t slotMask_;  // kNone once the stations outgrow the tags
  int taggedBits_;
  int shift_ = 64;
  std::unordered_map<std::string, std::uint32_t> unpackedKeys_;
  std::unordered_map<std::uint32_t, std::string> unpackedCalls_;  // by station, where a call does not fit
  // One entry per station, in the order they were added.
  std::vector<std::uint64_t> heads_;  // the packed key's first 12 characters; 0 for a key of unpackedKeys_
  std::vector<std::uint16_t> tails_;  // and the rest
  std::vector<std::int32_t> serials_, sentNumbers_;
  std::vector<std::uint8_t> repeated_;
  std::vector<std::uint32_t> spellings_;  // the call as written against its key; kNone: in unpackedCalls_
  std::vector<std::uint32_t> recordStations_;  // by serial
};

}  // namespace exporter
