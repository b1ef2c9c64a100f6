// Random keys as terminals send them, for soaking the real logger. Every key
// is run through the logger's own decoder as it is drawn, twice: right after
// the keys before it, and after a pause long enough to end a pending escape
// sequence (the pty may deliver the stream in either way). A key is drawn
// again when either reading gives Ctrl+C or Alt+F10, when the two readings
// count a different number of F1 presses, or when F1 would exceed its budget.
// F1 comes only at the end of a whole contact (Enter, a callsign, Enter), so
// every F1 logs one: the logger never ends early, and the number of commits is
// known exactly.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "units/console/key_decoder.h"

namespace soak {

class RandomKeys {
 public:
  RandomKeys(std::uint32_t seed, int maxCommits);

  // Appends `count` keys to `out`. A typed item with its Enter counts as one
  // key per byte.
  void append(int count, std::string& out);

  // The F1 presses in everything appended so far.
  int commits() const { return commits_; }

 private:
  std::string draw();
  std::string extendedKey();
  std::string typedItem();
  std::string callsign();
  std::string contact();
  std::string escapeGarbage();
  std::string brokenUtf8();
  // Takes `bytes` if both readings agree and end nothing; counts its F1s.
  bool accept(const std::string& bytes);
  int pick(int low, int high);

  std::mt19937 rng_;
  units::KeyDecoder decoder_;
  int maxCommits_;
  int commits_ = 0;
  std::string contactCall_;  // the callsign of the last contact drawn
};

}  // namespace soak
