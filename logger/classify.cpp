#include "logger/classify.h"

#include <algorithm>

#include "contest/log_record.h"
#include "logger/duplicate_check.h"
#include "logger/entry_form.h"
#include "logger/input_line.h"
#include "logger/locator.h"

namespace logger {
namespace {

using contest::kRecord;
using contest::padToColumn;

bool isOneOf(std::string_view prefix, std::initializer_list<std::string_view> options) {
  return std::find(options.begin(), options.end(), prefix) != options.end();
}

void showAt(units::Console& con, int row, std::string_view text) {
  con.moveCursor(kValueColumn, row);
  con.write(text);
}

bool takeLocator(units::Console& con, LoggerState& st, std::string_view prefix) {
  if (prefix == "L:" || prefix == "l:") st.inputLine.erase(0, 2);
  if (st.inputLine.size() != contest::kLocatorLength) return false;
  st.currentQso.locator = padToColumn(st.inputLine, kRecord.locator);
  showAt(con, kLocatorRow, std::string(22, ' '));
  showAt(con, kLocatorRow, st.currentQso.locator);
  contest::Position partner = contest::locatorToPosition(st.inputLine);
  st.currentQso.longitude = partner.longitude;
  st.currentQso.latitude = partner.latitude;
  computeDistance(con, st);
  return true;
}

void takeSentReport(units::Console& con, LoggerState& st) {
  st.currentQso.sent = st.inputLine + st.serialText;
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
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 64; });
}

void eraseInputField(units::Console& con) {
  // The whole field, all 22 characters the line can hold.
  con.moveCursor(kInputColumn, kInputRow);
  con.write(std::string(kInputLineMax, ' '));
  con.moveCursor(kInputColumn, kInputRow);
  con.highIntensity();
}

void classifyItem(units::Console& con, LoggerState& st) {
  const bool letters = hasLetters(st.inputLine);
  con.lowIntensity();
  bool classified = false;
  const std::string prefix = st.inputLine.substr(0, 2);
  if (isOneOf(prefix, {"L:", "l:", "IN", "IO", "JN", "JO"})) classified = takeLocator(con, st, prefix);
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
