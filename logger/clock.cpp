/*
 * Supplies the date, time and serial text of the current contact. updateClock reads the console's
 * time, shifts it to UTC if asked, stores it in the contact and redraws through showClock when the
 * shown time is out of date. The offset counts hours east of UTC as positive, both where
 * systemUtcOffsetHours derives it and where shiftedByHours subtracts it.
 */
#include "logger/clock.h"

#include <chrono>
#include <ctime>

#include "contest/log_record.h"
#include "logger/entry_form.h"

namespace logger {
namespace {

std::string twoDigits(int n) {
  std::string s = std::to_string(n);
  return n >= 0 && n < 10 ? "0" + s : s;
}

}  // namespace

units::LocalTime shiftedByHours(const units::LocalTime& t, int offsetHours) {
  using namespace std::chrono;
  // The type needs its full name, as the variable day hides it. Counting in minutes since the
  // epoch carries over days, months and years: 00:30 on 01.01.2024 with offset 1 becomes 23:30 on
  // 31.12.2023.
  sys_days day = year_month_day{year{t.year}, month{static_cast<unsigned>(t.month)},
                                std::chrono::day{static_cast<unsigned>(t.day)}};
  minutes at = day.time_since_epoch() + hours{t.hour} + minutes{t.minute} - hours{offsetHours};
  sys_days newDay = floor<days>(sys_time<minutes>{at});
  minutes inDay = at - newDay.time_since_epoch();
  year_month_day ymd{newDay};
  units::LocalTime r = t;
  r.year = static_cast<int>(ymd.year());
  r.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  r.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  r.hour = static_cast<int>(inDay.count() / 60);
  r.minute = static_cast<int>(inDay.count() % 60);
  return r;
}

std::int16_t systemUtcOffsetHours(const units::LocalTime& t) {
  std::tm fields{};
  fields.tm_year = t.year - 1900;
  fields.tm_mon = t.month - 1;
  fields.tm_mday = t.day;
  fields.tm_hour = t.hour;
  fields.tm_min = t.minute;
  fields.tm_sec = t.second;
  fields.tm_isdst = -1;  // the zone's own rule decides summer time
  std::time_t at = std::mktime(&fields);
  std::tm local{};
  if (at == static_cast<std::time_t>(-1) || localtime_r(&at, &local) == nullptr) return 0;
  // tm_gmtoff is in seconds, so 7200 gives 2. A time that cannot be converted has already returned
  // 0.
  return static_cast<std::int16_t>(local.tm_gmtoff / 3600);
}

void updateClock(units::Console& con, LoggerState& st) {
  units::LocalTime t = con.now();
  if (st.convertToUtc) t = shiftedByHours(t, st.utcOffsetHours);
  st.currentQso.date = contest::padToColumn(
      twoDigits(t.day) + "." + twoDigits(t.month) + "." + std::to_string(t.year), contest::kRecord.date);
  st.currentQso.time =
      contest::padToColumn(twoDigits(t.hour) + ":" + twoDigits(t.minute), contest::kRecord.time);
  // The contact is updated on every call, the screen only when the minute text differs, since
  // showClock also moves the cursor.
  if (st.currentQso.time != st.lastShownTime) showClock(con, st);
}

void showClock(units::Console& con, LoggerState& st) {
  con.setTextColour(units::DosColour::Brown);
  con.lowIntensity();
  con.moveCursor(kValueColumn, kDateRow);
  con.write(st.currentQso.date);
  con.moveCursor(kValueColumn, kTimeRow);
  con.write(st.currentQso.time);
  con.moveCursor(kInputColumn, kInputRow);
  st.lastShownTime = st.currentQso.time;
}

// takeSentReport appends this text, so it has to be rebuilt whenever entryCounter changes.
void buildSerialText(LoggerState& st) { st.serialText = contest::serialText(st.stationData.entryCounter); }

}  // namespace logger
