#include "logger/duplicate_check.h"

#include <algorithm>

#include "logger/entry_form.h"
#include "units/tones.h"

namespace logger {
namespace {

constexpr std::size_t kCallColumn = 20;  // column 21, from 0
constexpr std::size_t kCallWidth = 17;

// Whether position `pos` (from 1; positions below 1 mean 1) holds a slash.
bool slashAt(std::string_view text, long pos) {
  pos = std::max(pos, 1L);
  return static_cast<std::size_t>(pos) <= text.size() && text[static_cast<std::size_t>(pos - 1)] == '/';
}

}  // namespace

std::string removeCallSuffix(std::string_view call) {
  auto n = static_cast<long>(call.size());
  for (long back : {1L, 2L}) {
    if (slashAt(call, n - back)) {
      long keep = std::max(n - back, 1L) - 1;
      return std::string(call.substr(0, static_cast<std::size_t>(keep)));
    }
  }
  return std::string(call);
}

std::string recordCallKey(std::string_view record) {
  std::string column;
  if (record.size() > kCallColumn) column = std::string(record.substr(kCallColumn, kCallWidth));
  std::erase(column, ' ');
  return removeCallSuffix(column);
}

void checkDuplicate(units::Console& con, LoggerState& st) {
  st.currentQso.duplicate = false;
  const std::string key = removeCallSuffix(st.currentQso.call);
  const long logged = std::min<long>(st.stationData.entryCounter - 1, static_cast<long>(st.logTable.entries.size()));
  for (long i = 0; i < logged; ++i) {
    const std::string& record = st.logTable.entries[static_cast<std::size_t>(i)];
    if (recordCallKey(record) != key) continue;
    con.setTextColour(4);
    con.highIntensity();
    con.moveCursor(kRecordColumn, kRecordRow);
    con.write(record + std::string(6, ' '));
    // A shorter earlier record must not leave the tail of the longer one
    // before it standing, where it would read as this contact's points.
    con.clearToLineEnd();
    units::risingSweep(con);
    con.normalAttribute();
    con.setTextColour(140);
    st.currentQso.duplicate = true;
  }
}

}  // namespace logger
