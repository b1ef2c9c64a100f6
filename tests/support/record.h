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
  std::string rig{};  // contest::rigText, or empty without a rig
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
                              .duplicate = v.duplicate,
                              .rig = v.rig});
}

// A contact of the usual date and reports with its time, call, locator and
// points.
inline std::string contactRecord(const std::string& time, const std::string& call, const std::string& locator,
                                 const std::string& points, bool duplicate = false) {
  return record({.time = time, .call = call, .locator = locator, .points = points, .duplicate = duplicate});
}

// The record as the logger writes it before every field has had a value in
// its run: an empty value is an empty field, and empty fields at the end are
// left out, so a duplicate's mark follows the last filled field.
inline std::string recordWithEmptyFields(const RecordValues& v) {
  using contest::kRecord;
  auto padded = [](const std::string& value, contest::RecordColumn column) {
    return value.empty() ? std::string() : contest::padToColumn(value, column);
  };
  const std::string date = padded(v.date, kRecord.date), time = padded(v.time, kRecord.time),
                    call = padded(v.call, kRecord.call), sent = padded(v.sent, kRecord.sent),
                    received = padded(v.received, kRecord.received),
                    locator = padded(v.locator, kRecord.locator),
                    points =
                        v.points.empty() ? std::string() : contest::alignInColumn(v.points, kRecord.points);
  return contest::joinRecord({.date = date,
                              .time = time,
                              .call = call,
                              .sent = sent,
                              .received = received,
                              .locator = locator,
                              .pointsText = points,
                              .duplicate = v.duplicate,
                              .rig = v.rig});
}

}  // namespace test_support
