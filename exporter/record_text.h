// A record of an outside format made in a buffer of its own, room for the
// longest the record can be, its bytes put one after the other without a
// check each, then appended to the text being made at once. The EDI and ADIF
// writers make every record of a log this way, without a text of its own per
// field.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "exporter/number_text.h"

namespace exporter {

class RecordText {
 public:
  // Room for `room` bytes, appended to `out` once the RecordText is gone.
  RecordText(std::string& out, std::size_t room) : out_(out) {
    if (room > sizeof own_) {
      // A record with a very long constant field: made in a text of its own.
      large_.resize(room);
      at_ = large_.data();
    } else {
      at_ = own_;
    }
    start_ = at_;
    end_ = at_ + room;
  }
  ~RecordText() { out_.append(start_, static_cast<std::size_t>(at_ - start_)); }
  RecordText(const RecordText&) = delete;
  RecordText& operator=(const RecordText&) = delete;

  void put(char c) {
    assert(at_ < end_);
    *at_++ = c;
  }
  void put(std::string_view text) {
    const std::size_t n = text.size();
    assert(n <= static_cast<std::size_t>(end_ - at_));
    const char* from = text.data();
    // The short texts of a record in two moves that overlap, rather than a
    // call of memcpy each.
    if (n >= 8 && n <= 16) {
      std::memcpy(at_, from, 8);
      std::memcpy(at_ + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      std::memcpy(at_, from, 4);
      std::memcpy(at_ + n - 4, from + n - 4, 4);
    } else if (n < 4) {
      for (std::size_t i = 0; i < n; ++i) at_[i] = from[i];
    } else {
      std::memcpy(at_, from, n);
    }
    at_ += n;
  }
  // 0 to 99 in two digits.
  void putTwoDigits(int n) {
    assert(n >= 0 && n < 100 && end_ - at_ >= 2);
    at_[0] = static_cast<char>('0' + n / 10);
    at_[1] = static_cast<char>('0' + n % 10);
    at_ += 2;
  }
  // `n` with at least `digits` digits, as appendDecimal writes it.
  void putDecimal(long n, int digits = 1) { put(DecimalText(n, digits).text()); }

 private:
  std::string& out_;
  char own_[1024];
  std::string large_;
  char* start_;
  char* at_;
  char* end_;  // the end of the room
};

}  // namespace exporter
