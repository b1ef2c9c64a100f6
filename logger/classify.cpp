#include "logger/classify.h"

#include <algorithm>

#include "contest/log_record.h"
#include "logger/duplicate_check.h"
#include "logger/entry_form.h"
#include "logger/input_line.h"
#include "logger/locator.h"
#include "logger/messages.h"
#include "units/sound/tones.h"

namespace logger {
namespace {

using contest::kRecord;
using contest::padToColumn;

void showAt(units::Console& con, int row, std::string_view text) {
  con.moveCursor(kValueColumn, row);
  con.write(text);
}

// The first place (from 1) of a six-character text that does not fit the
// locator's shape, with the characters it needs.
struct MisfitPlace {
  std::size_t place;
  const char* needs;
};

MisfitPlace misfitPlace(std::string_view text) {
  static constexpr struct {
    char low, high;
    const char* needs;
  } kPlaces[] = {{'A', 'R', "A-R"}, {'A', 'R', "A-R"}, {'0', '9', "0-9"},
                 {'0', '9', "0-9"}, {'A', 'X', "A-X"}, {'A', 'X', "A-X"}};
  const std::string up = contest::foldLocator(text);
  for (std::size_t i = 0; i < std::size(kPlaces); ++i) {
    // Indexing up to the sixth character relies on the length check in takeLocator. JO1ABC passes
    // J, O and 1, then fails at A, which gives place 4 and "0-9".
    if (up[i] < kPlaces[i].low || up[i] > kPlaces[i].high) return {i + 1, kPlaces[i].needs};
  }
  return {0, ""};
}

// Six characters the locator rule takes that are no locator: they score
// nothing and are no call either. The notice says which place is wrong and
// how the item is typed as a call (JO1ABC is one).
void refuseLocator(units::Console& con, LoggerState& st, const std::string& text) {
  const MisfitPlace misfit = misfitPlace(text);
  showItemNotice(con, st, ItemKind::Locator, units::msgCp437(kNotALocator, text, misfit.place, misfit.needs));
  units::risingSweep(con);
}

// The fields of the home stations, whose six characters are a locator by
// their first two letters alone.
constexpr std::string_view kHomeFields[] = {"IN", "IO", "JN", "JO"};

bool isHomeField(std::string_view prefix) {
  return std::find(std::begin(kHomeFields), std::end(kHomeFields), prefix) != std::end(kHomeFields);
}

// Which items the locator rule looks at: "L:" in front, a home field's two
// letters, or six characters of the locator's shape anywhere on the globe.
bool isLocatorItem(std::string_view item, std::string_view prefix) {
  if (prefix == "L:" || prefix == "l:" || isHomeField(prefix)) return true;
  return item.size() == contest::kLocatorLength && contest::isLocatorShape(item);
}

// The first far locator of a run: the operator learns that such an item is
// a locator now, and how a call of that shape is typed.
void noteFarLocator(units::Console& con, LoggerState& st, std::string_view prefix,
                    const std::string& locator) {
  if (prefix == "L:" || prefix == "l:" || isHomeField(prefix) || st.farLocatorNoted) return;
  st.farLocatorNoted = true;
  showItemNotice(con, st, ItemKind::Locator, units::msgCp437(kFarLocator, locator));
}

enum class LocatorItem { None, Taken, Refused };

LocatorItem takeLocator(units::Console& con, LoggerState& st, std::string_view prefix) {
  if (prefix == "L:" || prefix == "l:") st.inputLine.erase(0, 2);
  if (st.inputLine.size() != contest::kLocatorLength) return LocatorItem::None;
  if (!contest::isLocatorShape(st.inputLine)) {
    refuseLocator(con, st, st.inputLine);
    return LocatorItem::Refused;
  }
  const std::string locator = contest::foldLocator(st.inputLine);
  clearItemNotice(con, st, ItemKind::Locator);
  st.position.locatorFromHistory = false;  // F2 sets it again when the locator is its
  noteFarLocator(con, st, prefix, locator);
  st.currentQso.locator = padToColumn(locator, kRecord.locator);
  showAt(con, kLocatorRow, std::string(22, ' '));
  showAt(con, kLocatorRow, st.currentQso.locator);
  contest::Position partner = contest::locatorToPosition(locator);
  st.currentQso.longitude = partner.longitude;
  st.currentQso.latitude = partner.latitude;
  computeDistance(con, st);
  return LocatorItem::Taken;
}

void takeSentReport(units::Console& con, LoggerState& st) {
  st.currentQso.sent = st.inputLine + st.serialText;
  // The typed report gets the serial text appended: 59 with serial text 007 becomes 59007. It is
  // shown before padding, with two blanks to cover the end of a longer former value.
  con.highIntensity();
  showAt(con, kSentRow, st.currentQso.sent + "  ");
  con.lowIntensity();
  st.currentQso.sent = padToColumn(st.currentQso.sent, kRecord.sent);
}

void takeReceivedReport(units::Console& con, LoggerState& st) {
  st.currentQso.received = st.inputLine;
  showAt(con, kReceivedRow, st.currentQso.received + "  ");
  st.currentQso.received = padToColumn(st.currentQso.received, kRecord.received);
}

void takeCall(units::Console& con, LoggerState& st, std::string_view prefix) {
  if (prefix == "C:" || prefix == "c:") st.inputLine.erase(0, 2);
  clearItemNotice(con, st, ItemKind::Call);
  st.currentQso.call = st.inputLine.substr(0, kRecord.call.width);
  con.highIntensity();
  checkDuplicate(con, st);
  st.currentQso.call = padToColumn(st.currentQso.call, kRecord.call);
  showAt(con, kCallRow, st.currentQso.call);
  con.normalAttribute();
  con.lowIntensity();
}

}  // namespace

bool hasLetters(std::string_view text) {
  // The cast matters where char is signed: umlauts in CP437 lie above 127 and would otherwise
  // compare as negative.
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 64; });
}

void eraseInputField(units::Console& con) {
  // The whole field, all 22 characters the line can hold.
  con.moveCursor(kInputColumn, kInputRow);
  // Only the screen is blanked; st.inputLine keeps its text.
  con.write(std::string(kInputLineMax, ' '));
  con.moveCursor(kInputColumn, kInputRow);
  con.highIntensity();
}

void classifyItem(units::Console& con, LoggerState& st) {
  const bool letters = hasLetters(st.inputLine);
  con.lowIntensity();
  bool classified = false;
  const std::string prefix = st.inputLine.substr(0, 2);
  if (isLocatorItem(st.inputLine, prefix)) {
    const LocatorItem item = takeLocator(con, st, prefix);
    if (item == LocatorItem::Refused) {
      eraseInputField(con);
      return;
    }
    classified = item == LocatorItem::Taken;
  }
  const std::size_t length = st.inputLine.size();
  if (!letters && (length == 2 || length == 3)) {
    takeSentReport(con, st);
    classified = true;
  }
  // Seven digits: a CW report with a partner's serial number from 1000 on.
  const bool sevenDigits = length == 7 && std::all_of(st.inputLine.begin(), st.inputLine.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
  if (!letters && (length == 5 || length == 6 || sevenDigits)) {
    takeReceivedReport(con, st);
    classified = true;
  }
  if (length > 3 && letters && !classified) takeCall(con, st, prefix);
  eraseInputField(con);
}

}  // namespace logger
