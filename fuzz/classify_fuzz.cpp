// The classification of a typed item on the logger's form, with a small log
// for the duplicate check. Input: the item, cut to the 22 characters the input
// line holds. Properties: at most one field takes the item, a field that does
// has its width, nothing outside the form window changes, and the input field
// is blank with the cursor at its start.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "contest/log_record.h"
#include "fuzz/fuzz_support.h"
#include "logger/classify.h"
#include "logger/entry_form.h"
#include "logger/input_line.h"
#include "logger/locator.h"
#include "tests/support/record.h"
#include "units/console/headless_backend.h"

namespace fuzz {
namespace {

// Records as the commit writes them, one call twice.
std::vector<std::string> smallLog() {
  using test_support::record;
  return {
      record({.call = "DL1ABC", .points = "12"}),
      record(
          {.call = "OK2XYZ/P", .sent = "59002", .received = "57003", .locator = "JN79AB", .points = "321"}),
      record({.call = "DL1ABC", .sent = "59003", .points = "12", .duplicate = true})};
}

void prepare(units::Console& con, logger::LoggerState& st) {
  st.serialText = "004";
  contest::Position own = contest::locatorToPosition("JO62QM");
  st.ownLongitude = own.longitude;
  st.ownLatitude = own.latitude;
  contest::allocateLogTable(st.logTable, 100 * 100);
  static const std::vector<std::string> log = smallLog();
  std::copy(log.begin(), log.end(), st.logTable.entries.begin());
  st.stationData.entryCounter = static_cast<std::int16_t>(log.size() + 1);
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
  using contest::kRecord;
  field(old.call, now.call, kRecord.call.width);
  field(old.sent, now.sent, kRecord.sent.width);
  field(old.received, now.received, kRecord.received.width);
  field(old.locator, now.locator, kRecord.locator.width);
  FUZZ_CHECK(changed <= 1);
  FUZZ_CHECK(now.locator == old.locator ||
             (now.points >= 1 && now.pointsText.size() == kRecord.points.width));
  checkScreen(con, before);
  return 0;
}
