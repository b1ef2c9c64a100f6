// A small hash map from packed keys to numbers, for the look-ups made on every
// log line: open addressing with linear probing in a power-of-two table kept
// at most half full, so a look-up is a multiply, a shift and a probe or two.
// Key 0 marks an empty place and is never stored.
#pragma once

#include <cstdint>
#include <vector>

namespace contest {

class FlatIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  FlatIndex() { clear(); }

  std::uint32_t find(std::uint64_t key) const {
    for (std::size_t i = place(key);; i = (i + 1) & mask_) {
      if (keys_[i] == key) return values_[i];
      if (keys_[i] == 0) return kNone;
    }
  }

  // The value stored for the key; kNone for a key stored just now.
  std::uint32_t& insert(std::uint64_t key) {
    if (2 * (size_ + 1) > keys_.size()) grow();
    std::size_t i = place(key);
    while (keys_[i] != key && keys_[i] != 0) i = (i + 1) & mask_;
    if (keys_[i] == 0) {
      keys_[i] = key;
      values_[i] = kNone;
      ++size_;
    }
    return values_[i];
  }

  void clear() {
    keys_.assign(16, 0);
    values_.assign(16, kNone);
    size_ = 0;
    shift_ = 60;
    mask_ = 15;
  }

 private:
  std::size_t place(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  void grow() {
    std::vector<std::uint64_t> keys = std::move(keys_);
    std::vector<std::uint32_t> values = std::move(values_);
    keys_.assign(keys.size() * 2, 0);
    values_.assign(keys.size() * 2, kNone);
    mask_ = keys_.size() - 1;
    --shift_;
    size_ = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] != 0) insert(keys[i]) = values[i];
    }
  }

  std::vector<std::uint64_t> keys_;
  std::vector<std::uint32_t> values_;
  std::size_t size_ = 0;
  int shift_ = 60;
  std::size_t mask_ = 15;
};

}  // namespace contest
