// The terminal policy both programs share: the colour mode the environment
// asks for, the SGR of an attribute, the glyphs of text and the bell tone.
#include "units/console/terminal_caps.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "units/text/cp437.h"

namespace units {
namespace {

TEST(TerminalCapsTest, AttributesAsSgr) {
  struct Case {
    std::uint8_t attr;
    ColourMode mode;
    const char* sgr;
  };
  const Case cases[] = {
      {0x06, ColourMode::TrueColour, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},  // brown
      {0x9E, ColourMode::TrueColour, "\x1b[0;5;38;2;255;255;85;48;2;0;0;170m"},
      {0x06, ColourMode::Palette256, "\x1b[0;38;5;130;48;5;16m"},  // brown, not dark yellow
      {0x9E, ColourMode::Palette256, "\x1b[0;5;38;5;227;48;5;19m"},
      {0x78, ColourMode::Palette256, "\x1b[0;38;5;240;48;5;248m"},
      {0x1E, ColourMode::Ansi16, "\x1b[0;93;44m"},
      {0x41, ColourMode::Ansi16, "\x1b[0;34;41m"},  // blue on red: the DOS order turned round
      {0x07, ColourMode::Ansi16, "\x1b[0;37;40m"},
      {0x1E, ColourMode::LinuxBold, "\x1b[0;1;33;44m"},
      {0x8C, ColourMode::LinuxBold, "\x1b[0;1;5;31;40m"},
      {0x07, ColourMode::None, "\x1b[0m"},
      {0x70, ColourMode::None, "\x1b[0;7m"},
      {0x3F, ColourMode::None, "\x1b[0;1;7m"},
      {0x9F, ColourMode::None, "\x1b[0;1;5m"},
  };
  for (const Case& c : cases) EXPECT_EQ(sgrFor(c.attr, c.mode), c.sgr) << int(c.attr);
}

// A line program colours its text on black, whatever the terminal's own
// background: bright yellow on a white xterm would not read.
TEST(TerminalCapsTest, TextColoursAsSgr) {
  struct Case {
    int colour;
    ColourMode mode;
    const char* sgr;
  };
  const Case cases[] = {
      {14, ColourMode::Ansi16, "\x1b[0;93;40m"},
      {6, ColourMode::Ansi16, "\x1b[0;33;40m"},
      {1, ColourMode::Ansi16, "\x1b[0;34;40m"},
      {14, ColourMode::LinuxBold, "\x1b[0;1;33;40m"},
      {4, ColourMode::LinuxBold, "\x1b[0;31;40m"},
      {14, ColourMode::TrueColour, "\x1b[0;38;2;255;255;85;48;2;0;0;0m"},
      {6, ColourMode::Palette256, "\x1b[0;38;5;130;48;5;16m"},
      {14, ColourMode::None, ""},
      {7, ColourMode::None, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(sgrForTextColour(c.colour, c.mode), c.sgr) << c.colour;
}

TEST(TerminalCapsTest, CapsFromTheEnvironment) {
  struct Case {
    const char *colorTerm, *term, *noColor;
    ColourMode mode;
    bool linuxConsole;
  };
  const Case cases[] = {
      {"truecolor", "xterm-256color", nullptr, ColourMode::TrueColour, false},
      {"24bit", "xterm", nullptr, ColourMode::TrueColour, false},
      {nullptr, "xterm-256color", nullptr, ColourMode::Palette256, false},
      {nullptr, "screen-256color", nullptr, ColourMode::Palette256, false},
      {nullptr, "tmux-256color", nullptr, ColourMode::Palette256, false},
      {nullptr, "xterm", nullptr, ColourMode::Ansi16, false},
      {nullptr, "rxvt-unicode", nullptr, ColourMode::Ansi16, false},
      {nullptr, "xterm-256color", "1", ColourMode::None, false},
      {nullptr, "linux", nullptr, ColourMode::LinuxBold, true},
      {nullptr, "linux-16color", nullptr, ColourMode::LinuxBold, true},
      {nullptr, "linux", "1", ColourMode::None, true},  // no colours, the bell tone all the same
      {nullptr, nullptr, nullptr, ColourMode::Ansi16, false},
      {"truecolor", "xterm", "1", ColourMode::None, false},
      {"truecolor", "xterm", "", ColourMode::TrueColour, false},  // set but empty: no effect
  };
  for (const Case& c : cases) {
    TerminalCaps caps = terminalCapsFor(TerminalEnvironment{c.colorTerm, c.term, c.noColor});
    EXPECT_EQ(caps.colours, c.mode) << (c.term ? c.term : "(no TERM)");
    EXPECT_EQ(caps.linuxConsole, c.linuxConsole) << (c.term ? c.term : "(no TERM)");
    EXPECT_EQ(colourModeFor(c.colorTerm, c.term, c.noColor), c.mode);
  }
}

// GNU screen by default neither erases in the background colour nor has the
// alternate screen; tmux, which sets TERM=screen too, has both.
TEST(TerminalCapsTest, GnuScreenWithoutBackgroundEraseOrAlternateScreen) {
  struct Case {
    const char *term, *sty, *tmux;
    bool backgroundErase, alternateScreen;
  };
  const Case cases[] = {
      {"screen.xterm-256color", "1234.pts-0.host", nullptr, false, false},
      {"screen", nullptr, nullptr, false, false},
      {"xterm-256color", "1234.pts-0.host", nullptr, false, false},  // STY says screen
      {"screen-bce", "1234.pts-0.host", nullptr, true, false},
      {"screen.xterm-256color-bce", nullptr, nullptr, true, false},
      {"screen", nullptr, "/tmp/tmux-0/default,1,0", true, true},
      {"tmux-256color", "1234.pts-0.host", "/tmp/tmux-0/default,1,0", true, true},  // tmux in screen
      {"xterm-256color", nullptr, nullptr, true, true},
      {"xterm-256color", "", nullptr, true, true},
  };
  for (const Case& c : cases) {
    TerminalEnvironment env;
    env.term = c.term;
    env.sty = c.sty;
    env.tmux = c.tmux;
    TerminalCaps caps = terminalCapsFor(env);
    EXPECT_EQ(caps.backgroundErase, c.backgroundErase) << c.term << " " << (c.sty ? c.sty : "-");
    EXPECT_EQ(caps.alternateScreen, c.alternateScreen) << c.term << " " << (c.sty ? c.sty : "-");
  }
}

// A chain of processes: the logger 100 in a shell 50, under 40, under 30,
// under init.
int parentInChain(int pid) {
  switch (pid) {
    case 100:
      return 50;
    case 50:
      return 40;
    case 40:
      return 30;
    case 30:
      return 1;
    default:
      return 0;
  }
}

// Both multiplexers hand their variable on to what runs inside; the nearer
// ancestor is the terminal.
TEST(TerminalCapsTest, TheNearerOfScreenAndTmuxIsTheTerminal) {
  struct Case {
    const char *sty, *tmux;
    bool screenNearer;
  };
  const Case cases[] = {
      {"40.pts-1.host", "/tmp/tmux-0/default,30,0", true},   // screen started in tmux
      {"30.pts-1.host", "/tmp/tmux-0/default,40,0", false},  // tmux started in screen
      {"50.tv", "/tmp/tmux-0/default,1,0", true},
      {"999.gone", "/tmp/tmux-0/default,40,0", false},
      {"40.pts-1.host", "/tmp/tmux-0/default,999,0", true},
      {"999.gone", "/tmp/tmux-0/default,998,0", false},  // neither found: as before, tmux
      {"40.pts-1.host", "no pid", true},
      {"40.pts-1.host", nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(screenNearerThanTmux(c.sty, c.tmux, 100, parentInChain), c.screenNearer)
        << c.sty << " " << (c.tmux ? c.tmux : "-");
  }
}

TEST(TerminalCapsTest, OnlyATerminalThatNamesItselfPlacesTheCursor) {
  for (const char* term : {"xterm", "linux", "screen", "vt100"})
    EXPECT_TRUE(terminalCapsFor(TerminalEnvironment{nullptr, term, nullptr}).placesCursor) << term;
  for (const char* term : {"dumb", "", static_cast<const char*>(nullptr)})
    EXPECT_FALSE(terminalCapsFor(TerminalEnvironment{nullptr, term, nullptr}).placesCursor)
        << (term ? term : "(no TERM)");
}

TEST(TerminalCapsTest, TextGoesOutAsGlyphsWithoutAControlByte) {
  std::string all;
  for (int code = 0; code < 256; ++code) all += static_cast<char>(code);
  std::string out = terminalText(all);
  for (unsigned char b : out) {
    ASSERT_GE(b, 0x20) << "control byte " << int(b);
    ASSERT_NE(b, 0x7f);
  }
  // A name line that would retitle the window and paint it red.
  EXPECT_EQ(terminalText("\x1b]2;X\a\x1b[41mD\x84"), "←]2;X•←[41mDä");
  EXPECT_EQ(terminalText(std::string("\0\t\r\n\x7f\xff", 6)), " ○♪◙⌂ ");
}

TEST(TerminalCapsTest, TheLocaleSaysUtf8UntilTheTerminalAnswers) {
  struct Case {
    const char *lcAll, *lcCtype, *lang;
    bool utf8;
  };
  const Case cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", true}, {nullptr, nullptr, "en_US.utf8", true},
      {nullptr, nullptr, "C", false},          {nullptr, nullptr, nullptr, false},
      {"C", nullptr, "de_DE.UTF-8", false},    {nullptr, "C.UTF-8", "C", true},
      {"", nullptr, "de_DE.UTF-8", true},      {nullptr, nullptr, "de_DE.ISO-8859-1", false},
  };
  for (const Case& c : cases) {
    TerminalEnvironment env;
    env.term = "xterm";
    env.lcAll = c.lcAll;
    env.lcCtype = c.lcCtype;
    env.lang = c.lang;
    EXPECT_EQ(terminalCapsFor(env).utf8, c.utf8) << (c.lang ? c.lang : "-");
  }
}

TEST(TerminalCapsTest, ProbeAnswersAreTakenFromTheInput) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<int> style;
    std::optional<bool> utf8;
    bool complete;
    std::string rest;
  };
  const Case cases[] = {
      {"xterm, UTF-8", "\x1bP1$r2 q\x1b\\\x1b[1;2R", 2, true, true, ""},
      {"8-bit", "\x1bP1$r0 q\x1b\\\x1b[1;3R", 0, false, true, ""},
      {"no style", "\x1b[1;2R", std::nullopt, true, true, ""},
      {"style not known", "\x1bP0$r\x1b\\\x1b[1;2R", std::nullopt, true, true, ""},
      {"typed around", "ab\x1bP1$r4 q\x1b\\c\x1b[1;2Rd", 4, true, true, "abcd"},
      {"cut off", "\x1bP1$r2 q\x1b\\\x1b[1;", 2, std::nullopt, false, "\x1b[1;"},
      {"nothing yet", "", std::nullopt, std::nullopt, false, ""},
      {"a key only", "\x1b[A", std::nullopt, std::nullopt, false, "\x1b[A"},
  };
  for (const Case& c : cases) {
    ProbeAnswers a = probeAnswers(c.bytes);
    EXPECT_EQ(a.cursorStyle, c.style) << c.name;
    EXPECT_EQ(a.utf8, c.utf8) << c.name;
    EXPECT_EQ(a.complete, c.complete) << c.name;
    EXPECT_EQ(a.rest, c.rest) << c.name;
  }
  EXPECT_EQ(cursorStyleSequence(2), "\x1b[2 q");
}

// The cursor's colour as urxvt (BEL) and xterm (ST) answer it; what is no
// colour is not taken (it would go back to the terminal at the end).
TEST(TerminalCapsTest, TheCursorColourAnswer) {
  struct Case {
    std::string bytes;
    std::optional<std::string> colour;
    std::string rest;
  };
  const Case cases[] = {
      {"\x1b]12;rgb:0000/0000/0000\a\x1b[1;2R", "rgb:0000/0000/0000", ""},
      {"\x1b]12;rgb:ffff/8080/0000\x1b\\x\x1b[1;2R", "rgb:ffff/8080/0000", "x"},
      {"\x1b]12;\x1b]0;pwned\a\x1b[1;2R", std::nullopt, "\x1b]0;pwned\a"},
      {"\x1b]12;red;2J\a\x1b[1;2R", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    ProbeAnswers a = probeAnswers(c.bytes);
    EXPECT_EQ(a.cursorColour, c.colour) << testing::PrintToString(c.bytes);
    EXPECT_EQ(a.rest, c.rest) << testing::PrintToString(c.bytes);
  }
  EXPECT_FALSE(probeAnswers("\x1b]12;rgb:00").complete);  // the rest comes later
}

TEST(TerminalCapsTest, EightBitTerminalsGetLatin1AndLineDrawingAndNoC1Byte) {
  EightBitEncoder enc;
  std::string out;
  for (int code = 0; code < 256; ++code) enc.append(out, static_cast<std::uint8_t>(code));
  enc.finish(out);
  for (unsigned char b : out) {
    ASSERT_TRUE(b == 0x1b || (b >= 0x20 && b < 0x7f) || b >= 0xa0) << "byte " << int(b);
  }
  struct Case {
    std::string cp437;
    std::string sent;
  };
  const Case cases[] = {
      {"\x84\x94\x81\x8e\x99\x9a\xe1", "\x1b(B\xe4\xf6\xfc\xc4\xd6\xdc\xdf"},  // äöüÄÖÜß
      {"\xc9\xcd\xbb", "\x1b(0lqk"},                                           // ╔═╗
      {"\xba A \xba", "\x1b(0x\x1b(B A \x1b(0x"},
      {"\xda\xc4\xbf\xc0\xd9\xb3", "\x1b(0lqkmjx"},
      {"\xdb\xdc", "\x1b(0aa"},
      {"\x01\x07", "\x1b(B??"},
      {"\xfb-", "\x1b(B+-"},  // a check mark beside a dash: there and not there
  };
  for (const Case& c : cases) {
    EightBitEncoder e;
    std::string s;
    for (char ch : c.cp437) e.append(s, static_cast<std::uint8_t>(ch));
    EXPECT_EQ(s, c.sent) << testing::PrintToString(c.cp437);
  }
  EXPECT_EQ(latin1Text("80×25 vergrößern …"),
            "80\xd7"
            "25 vergr\xf6\xdf"
            "ern ?");
  // The evaluator's report: no set switched, no C1 byte for the ß.
  EXPECT_EQ(latin1TerminalText(units::utf8ToCp437("Großfelder: Dänemark ╔\x1b")),
            "Gro\xdf"
            "felder: D\xe4nemark ??");
}

TEST(TerminalCapsTest, LinuxBellToneSoundsAndIsPutBack) {
  EXPECT_EQ(linuxBellTone(700), "\x1b[10;700]\x1b[11;1999]\a");
  EXPECT_EQ(linuxBellTone(0), "\x1b[10;0]\a\x1b[10]\x1b[11]");
}

}  // namespace
}  // namespace units
