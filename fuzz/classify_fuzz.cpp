// The classification of a typed item on the logger's form, with a small log
// for the duplicate check. Input: the item, cut to the 22 characters the input
// line holds. Properties: at most one field takes the item, a field that does
// has its width, nothing outside the form window changes, and the input field
// is blank with the cursor at its start.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "logger/classify.h"
#include "logger/entry_form.h"
#include "logger/input_line.h"
#include "logger/locator.h"
#include "units/console/headless_backend.h"

namespace fuzz {
namespace {

// Records as the commit writes them; the calls stand in columns 21-37.
const char* const kLog[] = {
    "06.06.2026  14:30   DL1ABC           59001   59012   JO62QM      12",
    "06.06.2026  14:30   OK2XYZ/P         59002   57003   JN79AB     321",
    "06.06.2026  14:30   DL1ABC           59003   59012   JO62QM      12   *",
};

void prepare(units::Console& con, logger::LoggerState& st) {
  st.serialText = "004";
  logger::Position own = logger::locatorToPosition("JO62QM");
  st.stationData.ownLongitude = own.longitude;
  st.stationData.ownLatitude = own.latitude;
  logger::allocateLogTable(st.logTable, 100 * 100);
  for (std::size_t i = 0; i < std::size(kLog); ++i) st.logTable.entries[i] = kLog[i];
  st.stationData.entryCounter = static_cast<std::int16_t>(std::size(kLog) + 1);
  logger::drawEntryForm(con, st);
}

bool outsideForm(int column, int row) {
  const units::Rect& form = logger::kFormWindow;
  return column < form.left || column > form.right || row < form.top || row > form.bottom;
}

void checkScreen(const units::Console& con, const units::Screen& before) {
  for (int row = 1; row <= units::kRows; ++row) {
    for (int column = 1; column <= units::kColumns; ++column) {
      if (outsideForm(column, row)) FUZZ_CHECK(con.screen().at(column, row) == before.at(column, row));
    }
  }
  const int screenRow = logger::kFormWindow.top + logger::kInputRow - 1;
  const std::size_t from = logger::kFormWindow.left + logger::kInputColumn - 2;
  FUZZ_CHECK(con.rowText(screenRow).substr(from, logger::kInputLineMax) ==
             std::string(logger::kInputLineMax, ' '));
  FUZZ_CHECK(con.cursorColumn() == logger::kInputColumn && con.cursorRow() == logger::kInputRow);
  FUZZ_CHECK(con.window() == logger::kFormWindow);
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzz;
  units::HeadlessBackend backend;
  units::Console con(backend);
  logger::LoggerState st;
  prepare(con, st);
  st.inputLine = std::string(asText(data, size).substr(0, logger::kInputLineMax));
  con.moveCursor(logger::kInputColumn, logger::kInputRow);
  con.write(st.inputLine);
  const units::Screen before = con.screen();
  const logger::CurrentQso old = st.currentQso;

  logger::classifyItem(con, st);

  const logger::CurrentQso& now = st.currentQso;
  int changed = 0;
  auto field = [&changed](const std::string& before, const std::string& after, std::size_t width) {
    if (after == before) return;
    ++changed;
    FUZZ_CHECK(after.size() == width);
  };
  field(old.call, now.call, 17);
  field(old.sent, now.sent, 8);
  field(old.received, now.received, 8);
  field(old.locator, now.locator, 9);
  FUZZ_CHECK(changed <= 1);
  FUZZ_CHECK(now.locator == old.locator || (now.points >= 1 && now.pointsText.size() == 5));
  checkScreen(con, before);
  return 0;
}
