#include "logger/input_line.h"

#include "logger/commit.h"
#include "logger/entry_form.h"
#include "logger/messages.h"
#include "logger/position.h"
#include "units/console/screen_unit.h"
#include "units/printer/printer.h"
#include "units/text/cp437.h"
#include "units/text/upper_case.h"

namespace logger {
namespace {

using units::control::kBackspace;
using units::control::kEnter;
using units::control::kEsc;

constexpr int kDel = 127;

// `notice` as the message row shows it, blanks to its end.
std::string padded(std::string notice) {
  notice.resize(kNoticeWidth, ' ');
  return notice;
}

// A control character, which the line never stores: the log's lines hold
// only text (a Ctrl+Z in a record would be an end-of-file mark to a DOS tool).
// Codes from 128 up are the letters and signs of code page 437.
bool isControlKey(int key) { return key < 32 || key == kDel; }

// An extended key ends the line; F1, F5 and Alt+F10 act first.
void handleExtendedKey(units::Console& con, LoggerState& st, int scanCode) {
  switch (scanCode) {
    case units::scan::kF5:
      togglePrinter(con, st);
      break;
    case units::scan::kAltF10:
      st.quitRequested = true;
      break;
    case units::scan::kF1:
      st.commitRequested = true;
      break;
    case units::scan::kF2:
      st.position.takeLocatorRequested = true;
      break;
    case units::scan::kF7:
      st.position.turnRequested = true;
      break;
    default:
      break;
  }
}

}  // namespace

void readInputLine(units::Console& con, LoggerState& st) {
  units::setCursorShape(con, units::kCursorBlock);
  st.inputLine.clear();
  int key = 0;
  while (key != kEnter) {
    // The rotator's heading, the rig's frequency, the history or call file
    // read meanwhile and the printer's answer to F5 are what changes on the
    // form while an item is typed; the answer is looked for at every key too.
    notePrinterAnswer(con, st);
    if (st.position.rotator || st.position.rig || readingInBackground(st) || st.printerSearching)
      while (!con.keyWaiting()) {
        notePosition(con, st);
        notePrinterAnswer(con, st);
      }
    key = con.readKey();
    if (key == 0) {
      handleExtendedKey(con, st, con.readKey());
      key = kEnter;
    }
    key = units::upperCaseLetter(key);
    if (key == kEsc) key = kEnter;
    if (key == kBackspace) {
      if (!st.inputLine.empty()) eraseLastCharacter(con, st);
    } else if (key != kEnter && isControlKey(key)) {
      con.write('\a');
    } else if (key != kEnter && st.inputLine.size() < kInputLineMax) {
      // Keys beyond the 22nd character are ignored without an echo, so the
      // screen and the line always agree.
      st.inputLine += static_cast<char>(key);
      con.writeGlyph(static_cast<char>(key));
    }
    if (key != kEnter) offerCalls(con, st);
  }
  units::setCursorShape(con, units::kCursorHidden);
}

void eraseLastCharacter(units::Console& con, LoggerState& st) {
  st.inputLine.pop_back();
  con.moveCursor(con.cursorColumn() - 1, con.cursorRow());
  con.write(' ');
  con.write('\b');
  if (st.inputLine.empty()) con.moveCursor(kInputColumn, con.cursorRow());
}

void togglePrinter(units::Console& con, LoggerState& st) {
  notePrinterStop(con, st);
  con.lowIntensity();
  con.write('\a');
  // F5 again while the printer is looked for waits for its answer too.
  if (st.printerSearching) return;
  st.printerOffNotice.clear();
  if (!st.printerOn) {
    requestPrinter(st, screenText(kPrinterEchoOn));
    showNotice(con, screenText(kPrinterSearching));
  } else {
    units::closePrinter();
    st.printerOn = false;
    showNotice(con, "");
  }
  con.moveCursor(1, 1);
}

void requestPrinter(LoggerState& st, std::string onNotice) {
  units::requestPrinterOn();
  st.printerSearching = true;
  st.printerOnNotice = std::move(onNotice);
}

void notePrinterAnswer(units::Console& con, LoggerState& st) {
  if (!st.printerSearching) return;
  std::optional<units::PrinterAnswer> answer = units::takePrinterAnswer();
  if (!answer) return;
  st.printerSearching = false;
  st.printerOn = answer->on;
  // An opening that failed is said as every failure of the printer is.
  const char* why = answer->failed ? kPrinterSwitchedOff : kPrinterNotReady;
  const std::string notice = answer->on               ? st.printerOnNotice
                             : answer->reason.empty() ? std::string()
                                                      : units::msgCp437(why, answer->reason);
  // A notice that took the row meanwhile (a commit's) stays: it is the more
  // pressing one, and the form shows the printer's line again when drawn.
  const std::string shown = messageRowText(con);
  if (shown != padded(screenText(kPrinterSearching)) && shown != padded("")) return;
  const int column = con.cursorColumn(), row = con.cursorRow();
  const std::uint8_t attribute = con.attribute();
  con.lowIntensity();
  showNotice(con, notice);
  con.moveCursor(column, row);
  con.setAttribute(attribute);
}

}  // namespace logger
