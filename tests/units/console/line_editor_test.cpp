// The line editor on the headless console: keys in, the result, the field row
// and the cursor out.
#include "units/console/line_editor.h"

#include <gtest/gtest.h>

#include <vector>

#include "units/console/headless_backend.h"
#include "units/text/cp437.h"

namespace units {
namespace {

// Keeps the field row as shown each time the editor waits for a key.
class RecordingBackend : public HeadlessBackend {
 public:
  struct Shown {
    std::string text;
    int cursorColumn;
  };
  void present(const Screen& screen) override {
    HeadlessBackend::present(screen);
    std::string row;
    for (int x = 1; x <= kColumns; ++x) row += static_cast<char>(screen.at(x, kFieldRow).ch);
    shown.push_back({row, screen.cursorColumn});
  }
  static constexpr int kFieldRow = 5;
  std::vector<Shown> shown;
};

constexpr Key kLeft = Key::extended(scan::kLeft);
constexpr Key kRight = Key::extended(scan::kRight);
constexpr Key kDel = Key::extended(scan::kDel);
constexpr Key kBackspace = Key::plain(control::kBackspace);
constexpr Key kCtrlY = Key::plain(control::kCtrlY);
constexpr Key kEsc = Key::plain(control::kEsc);
constexpr Key kEnter = Key::plain(control::kEnter);

class LineEditorTest : public ::testing::Test {
 protected:
  RecordingBackend backend;
  Console con{backend};

  // Fills the field row with '#', so that clearing shows, and puts the cursor
  // at column 5 of it.
  void prepareRow() {
    con.moveCursor(1, RecordingBackend::kFieldRow);
    con.write(std::string(kColumns, '#'));
    con.moveCursor(5, RecordingBackend::kFieldRow);
  }
  // The field row as the editor leaves it: "####", then the shown text.
  static std::string rowWith(const std::string& text) {
    return ("####" + text + std::string(kColumns, ' ')).substr(0, kColumns);
  }
};

struct EditCase {
  const char* name;
  std::string defaultText;
  std::vector<Key> keys;  // Enter is appended
  std::string expected;
};

class LineEditorKeysTest : public LineEditorTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(LineEditorKeysTest, KeysGiveTheResultAndTheFieldShowsIt) {
  const EditCase& c = GetParam();
  prepareRow();
  backend.pushKeys(c.keys);
  backend.pushKey(kEnter);
  EXPECT_EQ(editLine(con, c.defaultText), c.expected);
  EXPECT_EQ(con.rowText(RecordingBackend::kFieldRow), rowWith(c.expected));
  EXPECT_EQ(con.cursorColumn(), 1);  // start of the next line
  EXPECT_EQ(con.cursorRow(), RecordingBackend::kFieldRow + 1);
  EXPECT_EQ(backend.keysLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineEditorKeysTest,
    ::testing::Values(EditCase{"EmptyEnter", "", {}, ""}, EditCase{"DefaultKept", "JO62", {}, "JO62"},
                      EditCase{"LeftLeftDelInsert", "JO62", {kLeft, kLeft, kDel, Key::plain('7')}, "JO72"},
                      EditCase{"BackspaceAtFirstPosition", "AB", {kLeft, kLeft, kBackspace}, "AB"},
                      EditCase{"DelBehindLast", "AB", {kDel}, "AB"},
                      EditCase{"BackspaceAtEnd", "ABC", {kBackspace}, "AB"},
                      EditCase{"BackspaceInside", "ABC", {kLeft, kBackspace}, "AC"},
                      EditCase{"DelInside", "ABC", {kLeft, kLeft, kLeft, kDel}, "BC"},
                      EditCase{"CtrlYEmpties", "DL1ABC", {kCtrlY}, ""},
                      EditCase{"CtrlYThenType", "DL1ABC", {kCtrlY, Key::plain('X')}, "X"},
                      EditCase{"RightStopsBehindLast", "AB", {kRight, kRight, Key::plain('C')}, "ABC"},
                      EditCase{
                          "LeftStopsAtFirst", "AB", {kLeft, kLeft, kLeft, kLeft, Key::plain('X')}, "XAB"},
                      EditCase{"EscAndControlCharactersInserted", "A", {kEsc, Key::plain(1)}, "A\x1B\x01"},
                      EditCase{"UmlautInserted", "", {Key::plain(0x84)}, "\x84"},
                      EditCase{"OtherExtendedKeysDoNothing",
                               "AB",
                               {Key::extended(scan::kF1), Key::extended(scan::kHome),
                                Key::extended(scan::kAltF10), Key::extended(scan::kUp)},
                               "AB"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LineEditorTest, RedrawsTheFieldAfterEveryKey) {
  prepareRow();
  backend.pushKeys({kLeft, kLeft, kDel, Key::plain('7'), kEnter});
  EXPECT_EQ(editLine(con, "JO62"), "JO72");
  // One picture per key read: the text and the absolute cursor column.
  const std::vector<std::pair<std::string, int>> expected = {
      {"JO62", 9}, {"JO62", 8}, {"JO62", 7}, {"JO2", 7}, {"JO72", 8}};
  ASSERT_EQ(backend.shown.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(backend.shown[i].text, rowWith(expected[i].first)) << "key " << i;
    EXPECT_EQ(backend.shown[i].cursorColumn, expected[i].second) << "key " << i;
  }
}

TEST_F(LineEditorTest, WorksInsideAWindowInTheCallersColours) {
  con.moveCursor(1, 5);
  con.write(std::string(kColumns, '#'));
  con.setWindow({21, 3, 60, 10});
  con.setTextColour(DosColour::Yellow);
  con.setBackground(DosColour::Blue);
  con.moveCursor(5, 3);  // absolute (25, 5)
  backend.pushText("AB\r");
  EXPECT_EQ(editLine(con, ""), "AB");
  EXPECT_EQ(con.rowText(5), std::string(24, '#') + "AB" + std::string(34, ' ') + std::string(20, '#'));
  EXPECT_EQ(con.screen().at(25, 5).attr, 0x1E);
  EXPECT_EQ(con.screen().at(60, 5).attr, 0x1E);  // cleared in the current attribute
  EXPECT_EQ(con.cursorColumn(), 1);
  EXPECT_EQ(con.cursorRow(), 4);
}

TEST_F(LineEditorTest, ShowsTextBeyond80ButReturnsOnlyItsFirst80) {
  con.moveCursor(1, 3);
  std::string typed;
  for (int i = 0; i < 85; ++i) typed += static_cast<char>('A' + i % 26);
  backend.pushText(typed + "\r");
  EXPECT_EQ(editLine(con, ""), typed.substr(0, 80));
  EXPECT_EQ(con.rowText(3), typed.substr(0, 80));
  EXPECT_EQ(con.rowText(4).substr(0, 6), typed.substr(80) + " ");  // wrapped by the console
  EXPECT_EQ(con.cursorRow(), 5);                                   // the line after the wrapped one
  EXPECT_EQ(con.cursorColumn(), 1);
}

TEST_F(LineEditorTest, AFullWorkingTextTakesNoMoreCharacters) {
  // At 255 characters an inserted key is dropped, wherever the position is.
  std::vector<Key> keys(255, kLeft);
  keys.push_back(Key::plain('X'));
  keys.push_back(kEnter);
  backend.pushKeys(keys);
  EXPECT_EQ(editLine(con, std::string(255, 'a')), std::string(80, 'a'));

  // A longer default is cut to 255: the text ends in column 15 of its fourth row.
  con.clearWindow();
  backend.pushText("\r");
  editLine(con, std::string(300, 'b'));
  EXPECT_EQ(con.rowText(4).substr(0, 16), std::string(15, 'b') + " ");
}

}  // namespace
}  // namespace units
