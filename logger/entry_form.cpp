#include "logger/entry_form.h"

#include <array>
#include <string>

#include "logger/messages.h"
#include "logger/rig_form.h"
#include "units/console/screen_unit.h"
#include "units/text/cp437.h"

namespace logger {
namespace {

// The literals here are UTF-8, several bytes per block character or umlaut. In CP437 each is one
// byte, so a string's length equals its width on the screen.
std::string utf8(const char* text) { return units::utf8ToCp437(text); }

// The banner: the program's name in block letters, and a beam antenna.
const std::array<std::string, 6> kBannerTop = {
    utf8("  ▄▄▄▄▄▄▄▄▄▄     ▄▄▄▄     ▄▄▄▄▄▄▄▄   ▄▄      ▄▄    ▄▄▄▄▄▄    ▄▄     ▄▄  "),
    utf8("  ██████████    ██  ██    ██     ██  ██      ██      ██      ██   ██    "),
    utf8("      ██       ██    ██   ████████    ██    ██       ██      ██ ██      "),
    utf8("      ██       ████████   ██   ██      ██  ██        ██      ████       "),
    utf8("      ██       ██    ██   ██    ██      ████         ██      ██ ██      "),
    utf8("      ██       ██    ██   ██     ██      ██        ██████    ██   ███   ")};
const std::array<std::string, 8> kBannerBottom = {
    utf8("                  ▄     ▄     ▄     ▄     ▄     ▄     ▄"),
    utf8("                  █     █     █     █     █     █     █"),
    utf8("        ▄▄▄▄▄▄▄▄▄▄█▄▄▄▄▄█▄▄▄▄▄█▄▄▄▄▄█▄▄▄▄▄█▄▄▄▄▄█▄▄▄▄▄█▄▄▄▄▄▄▄▄"),
    utf8("                  █     █     █     █     █     █     █"),
    utf8("                  █     █     █  ▄  █     █     █     █"),
    utf8("                                 █"),
    utf8("                                 █"),
    utf8("                            ▄▄▄▄▄█▄▄▄▄▄")};

const char* const kLabels[] = {
    kCallLabel,     kDateLabel,    kTimeLabel,     kSentLabel,
    kReceivedLabel, kLocatorLabel, kDistanceLabel, kBearingLabel,
};
constexpr int kLabelRows[] = {kCallRow,     kDateRow,    kTimeRow,     kSentRow,
                              kReceivedRow, kLocatorRow, kDistanceRow, kBearingRow};
constexpr int kLabelColumn = 3;
constexpr int kSeparatorRows[] = {5, 18};

// The title screen's prompt: blinking black on light grey (F0h).
constexpr std::uint8_t kPromptAttribute =
    units::textAttribute(units::DosColour::Black | units::DosColour::Blink, units::DosColour::LightGrey);

}  // namespace

void showTitleScreen(units::Console& con) {
  con.clearWindow();
  con.highIntensity();
  units::setCursorShape(con, units::kCursorHidden);
  int row = 4;
  for (const std::string& line : kBannerTop) {
    con.moveCursor(1, row++);
    con.write(line);
  }
  for (int blank = 0; blank < 2; ++blank) {
    con.moveCursor(1, row++);
    con.write(std::string(76, ' '));
  }
  for (const std::string& line : kBannerBottom) {
    con.moveCursor(1, row++);
    con.write(line);
  }
  con.moveCursor(1, 21);
  con.write(std::string(15, ' ') + screenText(kVersionLine));
  con.setAttribute(kPromptAttribute);
  con.moveCursor(22, 23);
  con.write(screenText(kPressAnyKey));
  // The whole key: an extended key's scan code would otherwise be the first
  // character the dialog reads (the own locator, the contest's name).
  if (con.readKey() == 0) con.readKey();
  con.normalAttribute();
}

void drawKeyLegend(units::Console& con) {
  // The keys in high intensity, what they do as messages.
  struct Piece {
    const char* text;
    bool high;
    bool message;
  };
  static constexpr Piece kLegend[] = {
      {" F1", true, false},
      {kLegendLog, false, true},
      {"   F5", true, false},
      {kLegendPrinter, false, true},
      {"   ALT+F10", true, false},
      {kLegendQuit, false, true},
      {"   Tarvik V3.3", false, false},
  };
  con.setTextColour(units::DosColour::White);
  con.moveCursor(2, 25);
  for (const Piece& p : kLegend) {
    if (p.high) {
      con.highIntensity();
    } else {
      con.lowIntensity();
    }
    con.write(p.message ? screenText(p.text) : std::string(p.text));
  }
}

void drawEntryForm(units::Console& con, const LoggerState& st) {
  con.setWindow(kFormWindow);
  con.setTextColour(units::DosColour::Brown);
  con.lowIntensity();
  con.clearWindow();
  for (std::size_t i = 0; i < std::size(kLabels); ++i) {
    con.moveCursor(kLabelColumn, kLabelRows[i]);
    con.writeLine(screenText(kLabels[i]));
  }
  drawRigRow(con, st);
  con.setTextColour(units::DosColour::Brown);
  if (st.formHighlight) units::setHighlightColours(con);
  for (int row : kSeparatorRows) {
    con.moveCursor(1, row);
    con.writeLine(std::string(78, '\xCD'));  // double horizontal line
  }
  con.setBackground(units::DosColour::Black);
  con.setTextColour(units::DosColour::Brown);
  if (st.formHighlight) units::setNormalColours(con);
  con.moveCursor(7, 21);
  con.write(screenText(kSerialLabel));
  con.highIntensity();
  con.write(st.serialText);
  con.lowIntensity();
  con.moveCursor(40, 21);
  con.write(screenText(kScoreLabel));
  con.highIntensity();
  con.write(std::to_string(st.stationData.score));
  con.moveCursor(kMessageColumn, kMessageRow);
  con.lowIntensity();
  if (st.printerSearching) {
    con.write(screenText(kPrinterSearching));
  } else {
    con.write(printerLine(st).substr(0, kNoticeWidth));
  }
  con.highIntensity();
  con.moveCursor(7, kInputRow);
  con.write(screenText(kInputPrompt));
}

std::string printerLine(const LoggerState& st) {
  return st.printerOn ? screenText(kPrinterIsOn) : st.printerOffNotice;
}

void showNotice(units::Console& con, std::string_view notice) {
  con.moveCursor(kMessageColumn, kMessageRow);
  con.write(std::string(kNoticeWidth, ' '));
  // Back to the start, since writing the blanks moved the cursor along the row.
  con.moveCursor(kMessageColumn, kMessageRow);
  con.write(notice.substr(0, kNoticeWidth));
}

namespace {

// Draws into the message row and leaves the cursor and attribute as found.
template <class Draw>
void inMessageRow(units::Console& con, Draw draw) {
  const int column = con.cursorColumn(), row = con.cursorRow();
  const std::uint8_t attribute = con.attribute();
  con.lowIntensity();
  draw();
  con.moveCursor(column, row);
  con.setAttribute(attribute);
}

}  // namespace

std::string messageRowText(const units::Console& con) {
  const std::string row = con.rowText(kFormWindow.top + kMessageRow - 1);
  return row.substr(static_cast<std::size_t>(kFormWindow.left + kMessageColumn - 2), kNoticeWidth);
}

void showItemNotice(units::Console& con, LoggerState& st, ItemKind kind, std::string_view notice) {
  inMessageRow(con, [&] { showNotice(con, notice); });
  std::string shown(notice.substr(0, kNoticeWidth));
  shown.resize(kNoticeWidth, ' ');
  st.itemNotice = ItemNotice{kind, std::move(shown)};
}

void clearItemNotice(units::Console& con, LoggerState& st, ItemKind kind) {
  if (!st.itemNotice || st.itemNotice->kind != kind) return;
  // Another notice may have taken the row since: that one stays.
  const bool stillShown = messageRowText(con) == st.itemNotice->text;
  st.itemNotice.reset();
  if (!stillShown) return;
  inMessageRow(con, [&] { showNotice(con, printerLine(st)); });
}

}  // namespace logger
