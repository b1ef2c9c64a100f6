#include "logger/duplicate_check.h"

#include <algorithm>
#include <array>

#include "contest/call_key.h"
#include "contest/log_record.h"
#include "logger/entry_form.h"
#include "units/sound/tones.h"

namespace logger {
namespace {

constexpr std::size_t kCallColumn = contest::kRecord.call.first - 1;  // counted from 0
constexpr std::size_t kCallWidth = contest::kRecord.call.width;

// The call column of a record without blanks, in a buffer of the column's
// width: the comparison runs once per logged contact and must not allocate.
std::string_view packCallColumn(std::string_view record, std::array<char, kCallWidth>& buffer) {
  std::size_t n = 0;
  if (record.size() > kCallColumn) {
    for (char c : record.substr(kCallColumn, kCallWidth)) {
      if (c != ' ') buffer[n++] = c;
    }
  }
  return {buffer.data(), n};
}

// Whether `record` holds the call whose key (suffix removed) is `key`.
bool holdsCall(const std::string& record, const std::string& key, std::array<char, kCallWidth>& buffer) {
  // Most calls differ at their first character: no need to pack those.
  if (!key.empty() && record.size() > kCallColumn && record[kCallColumn] != ' ' &&
      record[kCallColumn] != key[0]) {
    return false;
  }
  std::string_view column = packCallColumn(record, buffer);
  return column.substr(0, contest::callKeyLength(column)) == key;
}

long loggedContacts(const LoggerState& st) {
  return std::min<long>(st.stationData.entryCounter - 1, static_cast<long>(st.logTable.entries.size()));
}

}  // namespace

bool callIsLogged(const LoggerState& st, std::string_view call) {
  call = call.substr(0, call.find_last_not_of(' ') + 1);
  const std::string key = removeCallSuffix(call);
  std::array<char, kCallWidth> buffer{};
  for (long i = 0; i < loggedContacts(st); ++i) {
    if (holdsCall(st.logTable.entries[static_cast<std::size_t>(i)], key, buffer)) return true;
  }
  return false;
}

std::string removeCallSuffix(std::string_view call) { return std::string(contest::callKey(call)); }

void checkDuplicate(units::Console& con, LoggerState& st) {
  st.currentQso.duplicate = false;
  const std::string key = removeCallSuffix(st.currentQso.call);
  std::array<char, kCallWidth> buffer{};
  const long logged = loggedContacts(st);
  for (long i = 0; i < logged; ++i) {
    const std::string& record = st.logTable.entries[static_cast<std::size_t>(i)];
    if (!holdsCall(record, key, buffer)) continue;
    con.setTextColour(units::DosColour::Red);
    con.highIntensity();
    con.moveCursor(kRecordColumn, kRecordRow);
    // The rig's columns have no room in the row.
    con.write(std::string(contest::withoutRigColumns(record)) + std::string(6, ' '));
    // A shorter earlier record must not leave the tail of the longer one
    // before it standing, where it would read as this contact's points.
    con.clearToLineEnd();
    units::risingSweep(con);
    con.normalAttribute();
    con.setTextColour(units::DosColour::LightRed | units::DosColour::Blink);
    st.currentQso.duplicate = true;
  }
}

}  // namespace logger
