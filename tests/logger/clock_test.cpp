// The clock of the entry form: local and universal time on the real calendar,
// redraws only on a changed time text, and the serial number text.
#include "logger/clock.h"

#include <gtest/gtest.h>

#include "logger/entry_form.h"
#include "units/console/headless_backend.h"

namespace logger {
namespace {

struct UtcCase {
  units::LocalTime local;
  int offset;
  const char* date;
  const char* time;
};

class UtcTest : public ::testing::TestWithParam<UtcCase> {};

TEST_P(UtcTest, ShowsUniversalTimeOnTheRealCalendar) {
  const UtcCase& c = GetParam();
  units::HeadlessBackend backend;
  units::Console con(backend);
  backend.setTime(c.local);
  LoggerState st;
  st.convertToUtc = true;
  st.utcOffsetHours = static_cast<std::int16_t>(c.offset);
  updateClock(con, st);
  EXPECT_EQ(st.currentQso.date, std::string(c.date) + "  ");
  EXPECT_EQ(st.currentQso.time, std::string(c.time) + "   ");
}

INSTANTIATE_TEST_SUITE_P(
    Table, UtcTest,
    ::testing::Values(UtcCase{{2026, 6, 6, 14, 30, 0}, 2, "06.06.2026", "12:30"},
                      UtcCase{{2026, 5, 1, 1, 30, 0}, 2, "30.04.2026", "23:30"},  // April has 30 days
                      UtcCase{{2027, 1, 1, 0, 30, 0}, 1, "31.12.2026", "23:30"},  // year change
                      UtcCase{{2028, 3, 1, 0, 5, 0}, 1, "29.02.2028", "23:05"},   // leap year
                      UtcCase{{2026, 3, 1, 0, 5, 0}, 1, "28.02.2026", "23:05"},
                      UtcCase{{2026, 6, 6, 2, 0, 0}, 2, "06.06.2026", "00:00"},
                      UtcCase{{2026, 12, 31, 23, 10, 0}, -2, "01.01.2027", "01:10"},  // behind UT
                      UtcCase{{2026, 6, 6, 10, 0, 0}, 0, "06.06.2026", "10:00"},
                      UtcCase{{2026, 6, 6, 10, 0, 0}, 24, "05.06.2026", "10:00"},
                      UtcCase{{2026, 6, 6, 10, 0, 0}, 50, "04.06.2026", "08:00"}));

TEST(ClockTest, LocalTimeShownUnchangedAndOnlyWhenTheMinuteChanges) {
  units::HeadlessBackend backend;
  units::Console con(backend);
  con.setWindow(kFormWindow);
  LoggerState st;
  backend.setTime({2026, 9, 5, 7, 4, 10});
  updateClock(con, st);
  EXPECT_EQ(con.rowText(10).substr(26, 12), "05.09.2026  ");
  EXPECT_EQ(con.rowText(11).substr(26, 8), "07:04   ");
  EXPECT_EQ(st.lastShownTime, "07:04   ");

  // Within the minute the screen is not touched, even where it was overwritten.
  con.moveCursor(26, 10);
  con.write("xx");
  backend.setTime({2026, 9, 5, 7, 4, 59});
  updateClock(con, st);
  EXPECT_EQ(con.rowText(11).substr(26, 2), "xx");

  backend.setTime({2026, 9, 5, 7, 5, 0});
  updateClock(con, st);
  EXPECT_EQ(con.rowText(11).substr(26, 8), "07:05   ");
  // The cursor goes back to the input line.
  EXPECT_EQ(con.cursorColumn(), 17);
  EXPECT_EQ(con.cursorRow(), 20);
}

}  // namespace
}  // namespace logger
