// The screen unit on the headless console: frames and their write order, the
// opening and closing effects step by step, the colour selections and the
// start-up and exit steps.
#include "units/console/screen_unit.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/golden.h"
#include "units/console/headless_backend.h"
#include "units/text/cp437.h"

namespace units {
namespace {

// Keeps the screen as it was shown at each pause of an effect.
class PauseRecordingBackend : public HeadlessBackend {
 public:
  void present(const Screen& screen) override {
    HeadlessBackend::present(screen);
    last_ = screen;
  }
  void sleepMs(int ms) override {
    HeadlessBackend::sleepMs(ms);
    paused.push_back(last_);
    pauseMs.push_back(ms);
  }
  std::vector<Screen> paused;
  std::vector<int> pauseMs;

 private:
  Screen last_;
};

class ScreenUnitTest : public ::testing::Test {
 protected:
  PauseRecordingBackend backend;
  Console con{backend};

  // Dots everywhere but the last cell (writing there would scroll), so that
  // untouched cells show.
  void fillWithDots() {
    con.moveCursor(1, 1);
    for (int i = 0; i < kColumns * kRows - 1; ++i) con.write('.');
    con.moveCursor(1, 1);
  }
  // `count` cells of an absolute row from `column`, as UTF-8.
  std::string cells(int column, int row, int count) const {
    return cp437ToUtf8(
        con.rowText(row).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(count)));
  }
};

struct StyleCase {
  const char* style;    // CP437 (ASCII here)
  const char* rows[4];  // columns 2-8 of rows 2-5, UTF-8; the frame is (3, 2, 7, 5)
};

class FrameStyleTest : public ScreenUnitTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(FrameStyleTest, DrawsTheBorderAndLeavesTheInside) {
  fillWithDots();
  drawFrame(con, {3, 2, 7, 5}, GetParam().style);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cells(2, 2 + i, 7), GetParam().rows[i]) << "row " << 2 + i;
  EXPECT_EQ(cells(1, 1, 9), ".........");
  EXPECT_EQ(cells(1, 6, 9), ".........");
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrameStyleTest,
    ::testing::Values(StyleCase{"1", {".╔═══╗.", ".║...║.", ".║...║.", ".╚═══╝."}},
                      StyleCase{"2", {".┌───┐.", ".│...│.", ".│...│.", ".└───┘."}},
                      StyleCase{"3", {".█▀▀▀█.", ".█...█.", ".█...█.", ".█▄▄▄█."}},
                      StyleCase{"4", {".▒▒▒▒▒.", ".▒...▒.", ".▒...▒.", ".▒▒▒▒▒."}},
                      StyleCase{"", {".╔═══╗.", ".║...║.", ".║...║.", ".╚═══╝."}},
                      StyleCase{"ABCDEFGH", {".ABBBC.", ".D...E.", ".D...E.", ".FGGGH."}},
                      StyleCase{"ABCDEFGHIJ", {".ABBBC.", ".D...E.", ".D...E.", ".FGGGH."}},
                      StyleCase{"12", {".1222 .", ". ... .", ". ... .", ".     ."}},
                      StyleCase{"ABC", {".ABBBC.", ". ... .", ". ... .", ".     ."}}));

struct DegenerateCase {
  const char* name;
  Rect frame;
  const char* rows[5];  // columns 39-44 of rows 10-14, style "ABCDEFGH"
};

class DegenerateFrameTest : public ScreenUnitTest, public ::testing::WithParamInterface<DegenerateCase> {};

// The write order shows in frames too small for all eight characters: later
// characters overwrite earlier ones.
TEST_P(DegenerateFrameTest, FollowsTheWriteOrder) {
  const DegenerateCase& c = GetParam();
  fillWithDots();
  drawFrame(con, c.frame, "ABCDEFGH");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cells(39, 10 + i, 6), c.rows[i]) << "row " << 10 + i;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DegenerateFrameTest,
    ::testing::Values(
        DegenerateCase{
            "RightLeftOfLeft", {44, 10, 39, 14}, {"......", "......", "......", "......", "......"}},
        DegenerateCase{
            "BottomAboveTop", {39, 14, 44, 10}, {"......", "......", "......", "......", "......"}},
        DegenerateCase{"OneWide", {40, 11, 40, 13}, {"......", ".AC...", ".E....", ".FH...", "......"}},
        DegenerateCase{"TwoWide", {40, 11, 41, 13}, {"......", ".AC...", ".DE...", ".FH...", "......"}},
        DegenerateCase{"ThreeByThree", {40, 11, 42, 13}, {"......", ".ABC..", ".D.E..", ".FGH..", "......"}},
        DegenerateCase{"TwoHigh", {40, 11, 43, 12}, {"......", ".ABBE.", ".FGGH.", "......", "......"}},
        DegenerateCase{"OneHigh", {40, 12, 43, 12}, {"......", "....E.", ".FGGH.", ".D....", "......"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ScreenUnitTest, DegenerateFramesOutsideTheTableDrawNothing) {
  fillWithDots();
  drawFrame(con, {10, 1, 5, 3}, "1");
  drawFrame(con, {1, 3, 5, 1}, "1");
  for (int row = 1; row <= kRows - 1; ++row) EXPECT_EQ(con.rowText(row), std::string(kColumns, '.'));
}

TEST_F(ScreenUnitTest, AFrameEndingInTheWindowsLastCellScrollsTheWindow) {
  fillWithDots();
  con.setWindow({11, 6, 20, 10});
  drawFrame(con, {1, 1, 10, 5}, "2");
  // The top line scrolled out; the window's last row is blank; outside it all stays.
  EXPECT_EQ(cells(10, 5, 12), "............");
  EXPECT_EQ(cells(10, 6, 12), ".│........│.");
  EXPECT_EQ(cells(10, 8, 12), ".│........│.");
  EXPECT_EQ(cells(10, 9, 12), ".└────────┘.");
  EXPECT_EQ(cells(10, 10, 12), ".          .");
  EXPECT_EQ(cells(10, 11, 12), "............");
}

// Each cell of a screen showing the frame (left, right, top, bottom) of at
// least 3x3 cells: the border, a blank inside, and outside it the cells of
// `before`.
void expectFrameScreen(const Screen& s, const Rect& frame, const Screen& before, int step) {
  const auto [left, top, right, bottom] = frame;
  const Cell blank{' ', 0x0E};
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      bool inColumns = column >= left && column <= right;
      bool inRows = row >= top && row <= bottom;
      Cell expected = inColumns && inRows ? blank : before.at(column, row);
      if (inColumns && (row == top || row == bottom)) expected = Cell{0xCD, 0x0E};
      if (inRows && (column == left || column == right)) expected = Cell{0xBA, 0x0E};
      if (row == top && column == left) expected.ch = 0xC9;
      if (row == top && column == right) expected.ch = 0xBB;
      if (row == bottom && column == left) expected.ch = 0xC8;
      if (row == bottom && column == right) expected.ch = 0xBC;
      if (s.at(column, row) == expected) continue;
      ADD_FAILURE() << "step " << step << ": cell (" << column << ", " << row << ") is "
                    << int(s.at(column, row).ch) << "/" << int(s.at(column, row).attr) << ", expected "
                    << int(expected.ch) << "/" << int(expected.attr);
      return;
    }
  }
}

// Each step stands for at least two frames of a 60 Hz display, so that it is
// drawn; the whole effect takes less than a second.
void expectEachStepSeen(const std::vector<int>& pauseMs) {
  int total = 0;
  for (int ms : pauseMs) {
    EXPECT_GE(ms, 34);
    total += ms;
  }
  EXPECT_LT(total, 1000);
}

// The frames of the effects: size 1 to 10.
constexpr Rect kEffectFrames[10] = {{36, 10, 44, 14}, {32, 9, 48, 15}, {28, 8, 52, 16}, {24, 7, 56, 17},
                                    {20, 6, 60, 18},  {16, 5, 64, 19}, {12, 4, 68, 20}, {8, 3, 72, 21},
                                    {4, 2, 76, 22},   {1, 1, 79, 23}};

TEST_F(ScreenUnitTest, ExplodeGrowsAFrameFromTheCentre) {
  fillWithDots();
  const Screen before = con.screen();
  con.setTextColour(DosColour::Brown);  // brown: the effect adds the intensity bit
  explodeScreen(con, "1");
  ASSERT_EQ(backend.paused.size(), 10u);
  expectEachStepSeen(backend.pauseMs);
  for (int i = 0; i < 10; ++i) {
    expectFrameScreen(backend.paused[static_cast<std::size_t>(i)], kEffectFrames[i], before, i + 1);
  }
  EXPECT_EQ(con.attribute(), 0x0E);
  expectScreen(con, "tests/units/console/golden/explode_final.screen");
}

TEST_F(ScreenUnitTest, ImplodeShrinksTheFrameToTheCentre) {
  fillWithDots();
  con.setTextColour(DosColour::Brown);
  implodeScreen(con, "1");
  ASSERT_EQ(backend.paused.size(), 10u);
  expectEachStepSeen(backend.pauseMs);
  Screen cleared;
  cleared.cells.fill(Cell{' ', 0x0E});
  for (int i = 0; i < 9; ++i) {
    expectFrameScreen(backend.paused[static_cast<std::size_t>(i)], kEffectFrames[8 - i], cleared, i + 1);
  }
  // The last step draws the frame (40, 11, 40, 13): two columns wide.
  Screen last = cleared;
  last.at(40, 11).ch = 0xC9;
  last.at(41, 11).ch = 0xBB;
  last.at(40, 12).ch = 0xBA;
  last.at(40, 13).ch = 0xC8;
  last.at(41, 13).ch = 0xBC;
  EXPECT_TRUE(backend.paused[9].cells == last.cells);
  expectScreen(con, "tests/units/console/golden/implode_final.screen");
}

struct ColourCase {
  const char* name;
  int mode;
  void (*select)(Console&);
  std::uint8_t attribute;
};

class ColourTest : public ScreenUnitTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourTest, SelectsFromTheScheme) {
  con.setTextMode(GetParam().mode);
  ScreenGuard guard = startScreenUnit(con);
  con.setAttribute(0x9F);  // blinking white on blue: every bit must be set anew
  GetParam().select(con);
  EXPECT_EQ(con.attribute(), GetParam().attribute);
}

INSTANTIATE_TEST_SUITE_P(Table, ColourTest,
                         ::testing::Values(ColourCase{"HighlightColour", 3, setHighlightColours, 0x1E},
                                           ColourCase{"HighlightMono", 7, setHighlightColours, 0x70},
                                           ColourCase{"NormalColour", 3, setNormalColours, 0x06},
                                           ColourCase{"NormalMono", 7, setNormalColours, 0x06}),
                         [](const auto& p) { return std::string(p.param.name); });

struct GuardCase {
  const char* name;
  int startMode, modeAtEnd;
  int modeAfter;
  bool screenCleared;  // setting the text mode clears the screen
};

class ScreenGuardTest : public ScreenUnitTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(ScreenGuardTest, HidesTheCursorAndRestoresShapeAndMode) {
  const GuardCase& c = GetParam();
  con.setTextMode(c.startMode);
  setCursorShape(con, 0x0607);
  {
    ScreenGuard guard = startScreenUnit(con);
    EXPECT_EQ(getCursorShape(con), kCursorHidden);
    if (c.modeAtEnd != c.startMode) con.setTextMode(c.modeAtEnd);
    con.write("Ende");
  }
  EXPECT_EQ(getCursorShape(con), 0x0607);
  EXPECT_EQ(con.textMode(), c.modeAfter);
  EXPECT_EQ(con.rowText(1).substr(0, 4), c.screenCleared ? "    " : "Ende");
}

INSTANTIATE_TEST_SUITE_P(Table, ScreenGuardTest,
                         ::testing::Values(GuardCase{"ColourStays", 3, 3, 3, false},
                                           GuardCase{"MonoStays", 7, 7, 7, false},
                                           GuardCase{"MonoBackFromColour", 7, 3, 7, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ScreenUnitTest, SavingAgainChangesWhatIsRestored) {
  setCursorShape(con, 0x0607);
  {
    ScreenGuard outer = startScreenUnit(con);
    setCursorShape(con, kCursorBlock);
    saveCursorShape(con);  // as after choosing the text mode
    setCursorShape(con, kCursorHidden);
    restoreCursorShape(con);
    EXPECT_EQ(getCursorShape(con), kCursorBlock);
    ScreenGuard moved(std::move(outer));
    setCursorShape(con, kCursorHidden);
  }  // only `moved` restores
  EXPECT_EQ(getCursorShape(con), kCursorBlock);
}

}  // namespace
}  // namespace units
