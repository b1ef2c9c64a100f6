// The one builder of log records for tests and benchmarks: each value padded
// to its column of contest/log_record.h and the fields joined as the logger
// joins them. A value left empty still fills its column with blanks, as in a
// record written after the first complete contact of a run.
#pragma once

#include <string>

#include "contest/log_record.h"

namespace test_support {

struct RecordValues {
  std::string date = "06.06.2026";
  std::string time = "14:30";
  std::string call{};
  std::string sent = "59001";
  std::string received = "59012";
  std::string locator = "JO62QM";
  std::string points{};  // the digits, right-aligned in their column
  bool duplicate = false;
};

inline std::string record(const RecordValues& v) {
  using contest::kRecord;
  using contest::padToColumn;
  return contest::joinRecord({.date = padToColumn(v.date, kRecord.date),
                              .time = padToColumn(v.time, kRecord.time),
                              .call = padToColumn(v.call, kRecord.call),
                              .sent = padToColumn(v.sent, kRecord.sent),
                              .received = padToColumn(v.received, kRecord.received),
                              .locator = padToColumn(v.locator, kRecord.locator),
                              .pointsText = contest::alignInColumn(v.points, kRecord.points),
                              .duplicate = v.duplicate});
}

}  // namespace test_support
