// The terminal renderer: its bytes go into libvterm, an independent terminal
// emulator, and what that shows is compared with the screen, cell by cell.
#include "units/console/terminal_renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/english_messages.h"
#include "tests/support/golden.h"
#include "tests/support/vterm_screen.h"
#include "units/console/headless_backend.h"
#include "units/text/cp437.h"

namespace units {
namespace {

// The VGA text palette as the hardware had it (brown is not dark yellow).
constexpr std::uint8_t kVgaRgb[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};
// The ANSI index of each DOS colour 0-7 (blue and red change places).
constexpr int kAnsiIndex[8] = {0, 4, 2, 6, 1, 5, 3, 7};

using test_support::VtermScreen;

bool isRgb(const VTermColor& c, const std::uint8_t (&rgb)[3]) {
  return VTERM_COLOR_IS_RGB(&c) && c.rgb.red == rgb[0] && c.rgb.green == rgb[1] && c.rgb.blue == rgb[2];
}
// The entry of xterm's 256-colour palette from 16 on (its 6x6x6 cube of the
// levels 0, 95, 135, 175, 215, 255, then 24 greys 8, 18, ... 238) that lies
// nearest to `want`. (libvterm's own palette differs from xterm's.)
int nearestXtermEntry(const std::uint8_t (&want)[3]) {
  auto level = [](int i) { return i == 0 ? 0 : 55 + 40 * i; };
  int best = -1;
  long bestDistance = 0;
  for (int i = 16; i < 256; ++i) {
    int r, g, b;
    if (i < 232) {
      r = level((i - 16) / 36), g = level((i - 16) / 6 % 6), b = level((i - 16) % 6);
    } else {
      r = g = b = 8 + 10 * (i - 232);
    }
    long dr = r - want[0], dg = g - want[1], db = b - want[2];
    long distance = dr * dr + dg * dg + db * db;
    if (best < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

bool isIndex(const VTermColor& c, int index) { return VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx == index; }

// Every cell shows its glyph in its colours; the foreground of blanks is free.
void expectShows(const VtermScreen& term, const Screen& screen, ColourMode mode) {
  int faults = 0;
  for (int row = 1; row <= kRows && faults < 5; ++row) {
    for (int x = 1; x <= kColumns && faults < 5; ++x) {
      const Cell& want = screen.at(x, row);
      VTermScreenCell got = term.rawCell(x, row);
      bool blank = want.ch == ' ' || want.ch == 0 || want.ch == 255;
      char32_t glyph = blank ? U' ' : cp437ToUnicode(want.ch);
      int fg = want.attr & 0x0f, bg = (want.attr >> 4) & 7;
      bool ok = term.glyph(x, row) == glyph;
      if (mode == ColourMode::TrueColour) {
        ok = ok && isRgb(got.bg, kVgaRgb[bg]) && (blank || isRgb(got.fg, kVgaRgb[fg]));
      } else if (mode == ColourMode::Palette256) {
        ok = ok && isIndex(got.bg, nearestXtermEntry(kVgaRgb[bg])) &&
             (blank || (isIndex(got.fg, nearestXtermEntry(kVgaRgb[fg])) && !got.attrs.bold));
      } else {
        bool bold = mode == ColourMode::LinuxBold && fg >= 8;
        int fgIndex = kAnsiIndex[fg & 7] + (fg >= 8 && mode == ColourMode::Ansi16 ? 8 : 0);
        ok = ok && isIndex(got.bg, kAnsiIndex[bg]) &&
             (blank || (isIndex(got.fg, fgIndex) && got.attrs.bold == bold));
      }
      ok = ok && (blank || got.attrs.blink == ((want.attr & 0x80) != 0));
      if (!ok) {
        ++faults;
        ADD_FAILURE() << "cell " << x << "," << row << ": char " << int(want.ch) << " attr " << int(want.attr)
                      << " shows U+" << std::hex << int(term.glyph(x, row));
      }
    }
  }
}

// A form like the logger's: a frame, a title, labels and fields, a status line.
void drawForm(Console& con) {
  con.setTextColour(DosColour::White);
  con.setBackground(DosColour::Blue);
  con.clearWindow();
  con.setTextColour(DosColour::Yellow);
  con.write(utf8ToCp437("╔══════════════════════════════ Tarvik ═══════════════════════════════════════╗"));
  for (int row = 2; row <= 23; ++row) {
    con.moveCursor(1, row);
    con.write(utf8ToCp437("║"));
    con.moveCursor(80, row);
    con.write(utf8ToCp437("║"));
  }
  con.moveCursor(1, 24);
  con.write(utf8ToCp437("╚══════════════════════════════════════════════════════════════════════════════╝"));
  const char* labels[] = {"Rufzeichen", "Rapport gesendet", "Rapport empfangen", "Locator", "Entfernung"};
  for (int i = 0; i < 5; ++i) {
    con.moveCursor(4, 4 + 2 * i);
    con.setTextColour(DosColour::LightCyan);
    con.write(labels[i]);
    con.moveCursor(24, 4 + 2 * i);
    con.setTextColour(DosColour::White);
    con.write(": ");
    con.setBackground(DosColour::Cyan);
    con.setTextColour(DosColour::Black);
    con.write("          ");
    con.setBackground(DosColour::Blue);
  }
  con.moveCursor(60, 4);
  con.setTextColour(DosColour::LightRed | DosColour::Blink);
  con.write(utf8ToCp437("DUPE ÄÖÜß"));
  con.moveCursor(1, 25);
  con.setBackground(DosColour::LightGrey);
  con.setTextColour(DosColour::Black);
  con.clearToLineEnd();
  con.write(" F1 Speichern  F5 Drucker  Alt+F10 Ende");
  con.moveCursor(26, 4);
  con.setBackground(DosColour::Cyan);
  con.setTextColour(DosColour::Black);
}

class RendererModeTest : public ::testing::TestWithParam<ColourMode> {
 protected:
  HeadlessBackend backend;
  Console con{backend};
  VtermScreen term{kColumns, kRows};
  TerminalRenderer renderer{GetParam()};

  Screen current() {
    con.present();  // brings the cursor into the screen
    return con.screen();
  }
  std::string draw() {
    std::string bytes = renderer.render(current());
    term.write(bytes);
    return bytes;
  }
};

TEST_P(RendererModeTest, FirstPaintShowsTheFormWithinItsBudget) {
  drawForm(con);
  std::string bytes = draw();
  expectShows(term, current(), GetParam());
  EXPECT_LE(bytes.size(), 3000u);
  EXPECT_EQ(term.cursorRow(), 4);
  EXPECT_EQ(term.cursorColumn(), 26);
  EXPECT_EQ(renderer.render(current()), "");
}

TEST_P(RendererModeTest, LaterPaintsSendOnlyTheChanges) {
  drawForm(con);
  draw();
  con.write("DL1ABC");
  con.setWindow({3, 14, 60, 20});
  con.setBackground(DosColour::Red);
  con.clearWindow();
  for (int i = 0; i < 9; ++i) con.writeLine("Zeile " + std::to_string(i));  // scrolls the window
  con.setWindow(kWholeScreen);
  con.moveCursor(1, 25);
  con.write("links                    rechts");  // blanks inside a run are erased
  con.moveCursor(80, 2);
  con.setTextColour(DosColour::LightGreen);
  con.write('*');  // the last column: the cursor wraps in the buffer
  draw();
  expectShows(term, current(), GetParam());
  EXPECT_EQ(term.cursorRow(), 3);
  EXPECT_EQ(term.cursorColumn(), 1);
  EXPECT_EQ(renderer.render(current()), "");
}

TEST_P(RendererModeTest, OneTypedCharacterCostsAFewBytes) {
  drawForm(con);
  draw();
  con.write('D');
  draw();  // the first may have to change the SGR
  con.write('L');
  std::string bytes = draw();
  EXPECT_LE(bytes.size(), 16u);
  EXPECT_EQ(bytes, "L");  // the cursor moves along by itself
  expectShows(term, current(), GetParam());
}

TEST_P(RendererModeTest, EveryCodeShowsAsItsGlyphAndNoControlByteGoesOut) {
  for (int code = 0; code < 256; ++code) {
    con.moveCursor(code % 64 + 1, code / 64 + 1);
    con.setAttribute(static_cast<std::uint8_t>(code));
    con.write(static_cast<char>(code));  // 7, 8, 10 and 13 act; the rest are stored
  }
  Screen s = current();
  for (int code = 0; code < 32; ++code) s.at(code + 1, 6) = Cell{static_cast<std::uint8_t>(code), 0x1e};
  std::string bytes = renderer.render(s);
  term.write(bytes);
  expectShows(term, s, GetParam());
  for (unsigned char b : bytes) {
    ASSERT_TRUE(b >= 0x20 || b == 0x1b) << "control byte " << int(b);
    ASSERT_NE(b, 0x7f);
  }
}

// A terminal without background-colour erase (GNU screen's default) erases in
// its default colours: every coloured blank is written, and the screen is
// cleared only in the default colours.
TEST_P(RendererModeTest, WithoutBackgroundEraseBlanksAreWritten) {
  TerminalCaps caps;
  caps.colours = GetParam();
  caps.backgroundErase = false;
  TerminalRenderer plain(caps);
  drawForm(con);
  std::string bytes = plain.render(current());
  con.setWindow({3, 14, 60, 20});
  con.setBackground(DosColour::Red);
  con.clearWindow();
  con.setWindow(kWholeScreen);
  bytes += plain.render(current());
  term.write(bytes);
  expectShows(term, current(), GetParam());
  // Each CSI: an erase (ECH, ED, EL) only where the SGR last set is the reset.
  std::string lastSgr;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = bytes.find_first_of("@ABCDEFGHJKLMPSTXZ`abcdefhlmnqrsu~", at + 2);
    ASSERT_NE(end, std::string::npos);
    char final = bytes[end];
    if (final == 'm') lastSgr = bytes.substr(at, end - at + 1);
    if (final == 'X' || final == 'J' || final == 'K') {
      EXPECT_EQ(lastSgr, "\x1b[0m") << "erase " << testing::PrintToString(bytes.substr(at, end - at + 1))
                                    << " in colour at " << at;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, RendererModeTest,
                         ::testing::Values(ColourMode::TrueColour, ColourMode::Palette256, ColourMode::Ansi16,
                                           ColourMode::LinuxBold));

class RendererTest : public ::testing::Test {
 protected:
  Screen screen;
  VtermScreen term{kColumns, kRows};
};

TEST_F(RendererTest, CursorShapeIsSentOnlyWhenItChanges) {
  TerminalRenderer r(ColourMode::Ansi16);
  screen.cursorShape = kCursorHidden;
  std::string first = r.render(screen);
  term.write(first);
  EXPECT_NE(first.find("\x1b[?25l"), std::string::npos);
  EXPECT_FALSE(term.cursorVisible());
  EXPECT_EQ(r.render(screen), "");

  screen.cursorShape = kCursorBlock;
  screen.cursorColumn = 7;
  screen.cursorRow = 9;
  std::string shown = r.render(screen);
  term.write(shown);
  EXPECT_NE(shown.find("\x1b[?25h\x1b[2 q"), std::string::npos);
  EXPECT_TRUE(term.cursorVisible());
  EXPECT_EQ(term.cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(term.cursorColumn(), 7);
  EXPECT_EQ(term.cursorRow(), 9);
  screen.cursorColumn = 8;
  EXPECT_EQ(r.render(screen), "\x1b[C");
}

// A terminal larger than 80x25 shows the screen at the top left and the rest
// in the background most of the screen has, erased or (without background
// erase) written as blanks; a new background takes the rest along.
TEST_F(RendererTest, LargerTerminalShowsTheScreenTopLeftAndTheRestInItsBackground) {
  for (bool erases : {true, false}) {
    SCOPED_TRACE(erases ? "background erase" : "no background erase");
    TerminalRenderer r(TerminalCaps{.colours = ColourMode::TrueColour, .backgroundErase = erases});
    VtermScreen big(kColumns, kRows);
    for (Cell& c : screen.cells) c = Cell{'x', 0x1f};
    big.write(r.render(screen));
    big.resize(100, 30);
    r.resize(100, 30);
    big.write(r.render(screen));
    expectShows(big, screen, ColourMode::TrueColour);
    for (auto [column, row] : {std::pair{81, 1}, std::pair{100, 25}, std::pair{1, 26}, std::pair{100, 30}}) {
      EXPECT_TRUE(isRgb(big.rawCell(column, row).bg, kVgaRgb[1])) << column << "," << row;
      EXPECT_EQ(big.glyph(column, row), U' ');
    }
    for (Cell& c : screen.cells) c = Cell{' ', 0x07};
    screen.at(1, 1) = Cell{'T', 0x1e};
    big.write(r.render(screen));
    expectShows(big, screen, ColourMode::TrueColour);
    for (auto [column, row] : {std::pair{81, 1}, std::pair{90, 12}, std::pair{1, 26}, std::pair{100, 30}})
      EXPECT_TRUE(isRgb(big.rawCell(column, row).bg, kVgaRgb[0])) << column << "," << row;
  }
}

// A glyph may reach a pixel into the cells beside it: xterm draws bold by
// drawing the glyph twice a pixel apart, and a TrueType font's block and box
// glyphs a little wider than their cell. That pixel stays when the glyph gives
// way to a blank, unless the cells beside it are drawn again as well (the
// faint line in the middle of the dialog without colours). Here a stray 'X' on
// either side stands for that pixel.
TEST_F(RendererTest, AGlyphThatGoesRedrawsTheCellsBesideIt) {
  const struct {
    std::uint8_t ch, attr;
    const char* what;
  } cases[] = {
      {0xBA, 0x0e, "double vertical line in high intensity"},
      {0xDB, 0x06, "full block, normal"},
      {0xDC, 0x06, "lower half block, normal"},
      {0xCD, 0x07, "double horizontal line, normal"},
      {'A', 0x0f, "letter in high intensity"},
  };
  for (const auto& c : cases) {
    TerminalRenderer r(ColourMode::None);
    for (Cell& cell : screen.cells) cell = Cell{' ', 0x06};
    screen.at(36, 12) = Cell{c.ch, c.attr};
    term.write(r.render(screen));
    term.write("\x1b[12;35HX\x1b[12;37HX");
    screen.at(36, 12) = Cell{' ', 0x06};
    term.write(r.render(screen));
    EXPECT_EQ(term.textAt(35, 12, 3), "   ") << c.what << "\n" << term.dump();
  }
  // A letter of normal intensity stays inside its cell, and an unchanged
  // glyph costs nothing.
  TerminalRenderer r(ColourMode::None);
  screen.at(36, 12) = Cell{'A', 0x07};
  term.write(r.render(screen));
  term.write("\x1b[12;35HX\x1b[12;37HX");
  screen.at(36, 12) = Cell{' ', 0x07};
  term.write(r.render(screen));
  EXPECT_EQ(term.textAt(35, 12, 3), "X X");
  screen.at(50, 5) = Cell{0xDB, 0x0f};
  term.write(r.render(screen));
  EXPECT_EQ(r.render(screen), "");
}

// Where the terminal did not say its cursor style, none is set: a shape of
// the user's own could not be put back at the end.
TEST_F(RendererTest, AnUnknownCursorStyleIsNotSet) {
  TerminalRenderer r(ColourMode::Ansi16);
  r.setCursorStyle(false);
  screen.cursorShape = kCursorBlock;
  std::string shown = r.render(screen);
  EXPECT_NE(shown.find("\x1b[?25h"), std::string::npos);
  EXPECT_EQ(shown.find(" q"), std::string::npos) << testing::PrintToString(shown);
  r.setCursorStyle(true);  // the answer came late
  EXPECT_NE(r.render(screen).find("\x1b[2 q"), std::string::npos);
}

TEST_F(RendererTest, SmallTerminalGetsANoticeUntilItIsLargeEnough) {
  TerminalRenderer r(ColourMode::Ansi16);
  for (Cell& c : screen.cells) c = Cell{'x', 0x1f};
  VtermScreen small(40, 20);
  r.resize(40, 20);
  small.write(r.render(screen));
  std::string text;
  for (int row = 1; row <= 20; ++row) {
    std::string line = small.rowText(row);
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) text += line + " ";
  }
  EXPECT_EQ(text, "Bitte das Terminal auf mindestens 80×25 Zeichen vergrößern. Jetzt sind es 40×20. ");
  EXPECT_EQ(text.find('x'), std::string::npos) << text;
  EXPECT_FALSE(small.cursorVisible());
  EXPECT_EQ(r.render(screen), "");  // nothing new while it stays small

  small.resize(80, 25);
  r.resize(80, 25);
  small.write(r.render(screen));
  expectShows(small, screen, ColourMode::Ansi16);
}

// Under English the notice is English, broken at blanks to the terminal's
// width as the German is.
TEST_F(RendererTest, TheSmallTerminalsNoticeInEnglish) {
  const test_support::EnglishMessages english;
  TerminalRenderer r(ColourMode::Ansi16);
  VtermScreen small(30, 12);
  r.resize(30, 12);
  small.write(r.render(screen));
  std::string rows;
  for (int row = 1; row <= small.rows(); ++row) rows += "|" + small.rowText(row) + "|\n";
  expectBytes("tests/units/console/golden/too_small_notice_en.txt", rows);
}

// An 8-bit terminal (xterm started under LANG=C) takes 0x80-0x9F as C1
// controls: it gets Latin-1 for the umlauts and DEC line drawing for frames.
TEST_F(RendererTest, EightBitTerminalGetsLatin1AndLineDrawingAndNoC1Byte) {
  HeadlessBackend backend;
  Console con(backend);
  drawForm(con);
  con.present();
  TerminalCaps caps;
  caps.utf8 = false;
  TerminalRenderer r(caps);
  VtermScreen eightBit(kColumns, kRows, false);
  std::string bytes = r.render(con.screen());
  eightBit.write(bytes);
  for (unsigned char b : bytes) ASSERT_FALSE(b >= 0x80 && b <= 0x9f) << "C1 control " << int(b);
  EXPECT_EQ(eightBit.textAt(1, 1, 3), "┌──");  // ╔═ as the single lines of the DEC set
  EXPECT_EQ(eightBit.textAt(1, 2, 1), "│");
  EXPECT_EQ(eightBit.textAt(1, 4, 14), "│  Rufzeichen ");
  EXPECT_NE(bytes.find("DUPE \xc4\xd6\xdc\xdf"), std::string::npos);  // ÄÖÜß in Latin-1
  EXPECT_EQ(r.leave(), "");                                           // the status line in ASCII was last

  screen.at(5, 5) = Cell{0xC4, 0x07};  // a line last: the way out puts ASCII back
  TerminalRenderer line(caps);
  line.render(screen);
  EXPECT_EQ(line.leave(), "\x1b(B");
}

TEST_F(RendererTest, InvalidateRepaintsEverything) {
  TerminalRenderer r(ColourMode::Ansi16);
  screen.at(5, 5) = Cell{'A', 0x4e};
  term.write(r.render(screen));
  VtermScreen fresh(kColumns, kRows);
  r.invalidate();
  fresh.write(r.render(screen));
  expectShows(fresh, screen, ColourMode::Ansi16);
}

TEST_F(RendererTest, WithoutColoursIntensityIsBoldAndLightBackgroundsReverse) {
  TerminalRenderer r(ColourMode::None);
  screen.at(1, 1) = Cell{'a', 0x70};  // black on light grey
  screen.at(2, 1) = Cell{'b', 0x0f};  // bright white on black
  screen.at(3, 1) = Cell{'c', 0x87};  // blinking grey on black
  screen.at(4, 1) = Cell{'d', 0x1f};  // bright white on blue: dark background
  screen.at(5, 1) = Cell{' ', 0x70};  // a light blank stays visible
  term.write(r.render(screen));
  struct Want {
    int column;
    bool bold, blink, reverse;
  };
  for (Want w : {Want{1, false, false, true}, Want{2, true, false, false}, Want{3, false, true, false},
                 Want{4, true, false, false}, Want{5, false, false, true}}) {
    VTermScreenCell c = term.rawCell(w.column, 1);
    EXPECT_EQ(c.attrs.bold, w.bold) << w.column;
    EXPECT_EQ(c.attrs.blink, w.blink) << w.column;
    EXPECT_EQ(c.attrs.reverse, w.reverse) << w.column;
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&c.fg) && VTERM_COLOR_IS_DEFAULT_BG(&c.bg)) << w.column;
  }
  EXPECT_EQ(term.textAt(1, 1, 5), "abcd ");
}

}  // namespace
}  // namespace units
