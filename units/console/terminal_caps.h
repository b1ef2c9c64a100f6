// What a terminal is sent, decided in one place for both programs: the colour
// mode, the SGR of a DOS attribute, the glyphs of CP437 text and the Linux
// console's bell tone. The full-screen terminal backend and the evaluator's
// line console take their escape sequences and their text from here. Every
// decision is a plain function of the environment; reading it (and, for
// nested multiplexers, the process's ancestors) is the only I/O here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "units/text/cp437.h"  // latin1ToCp437, which reads what an 8-bit terminal sends

namespace units {

enum class ColourMode : std::uint8_t {
  TrueColour,  // exact VGA colours by 24-bit SGR
  Palette256,  // the entries of the 256-colour palette nearest to the VGA colours
  Ansi16,      // 30-37/40-47, 90-97 for the bright foregrounds
  LinuxBold,   // the Linux console: bold for the bright foregrounds
  None,        // no colours: intensity as bold, light backgrounds as reverse video
};

// The environment variables the decisions rest on; nullptr where unset.
struct TerminalEnvironment {
  const char* colorTerm = nullptr;  // COLORTERM
  const char* term = nullptr;       // TERM
  const char* noColor = nullptr;    // NO_COLOR
  const char* sty = nullptr;        // STY: inside GNU screen
  const char* tmux = nullptr;       // TMUX: inside tmux
  // The locale's character set: the first set of LC_ALL, LC_CTYPE, LANG.
  const char* lcAll = nullptr;
  const char* lcCtype = nullptr;
  const char* lang = nullptr;
};

// This process's environment. Where both STY and TMUX are set, one
// multiplexer runs inside the other and both hand their variable on; the one
// whose process is the nearer ancestor of this one is the terminal, and the
// other's variable is left out.
TerminalEnvironment currentTerminalEnvironment();

// Whether GNU screen (STY "PID.NAME") is nearer than the tmux server (TMUX
// "SOCKET,PID,SESSION") among the ancestors of `pid`, as `parentOf` gives
// them (0 where there is none); false where neither is found.
bool screenNearerThanTmux(const char* sty, const char* tmux, int pid, int (*parentOf)(int));

struct TerminalCaps {
  // False where TERM is unset, empty or "dumb": a terminal that cannot place
  // the cursor, which the full screen cannot use.
  bool placesCursor = true;
  ColourMode colours = ColourMode::Ansi16;
  // The Linux console: no 90-97 (bold brightens), a bell with pitch and length.
  bool linuxConsole = false;
  // Erasing (ED, ECH) fills in the current background. GNU screen does not
  // by default: there coloured blanks are written as blanks.
  bool backgroundErase = true;
  // The alternate screen surely exists. GNU screen has it only when told
  // (altscreen on): there the way out leaves the screen cleared.
  bool alternateScreen = true;
  // Inside GNU screen or tmux: the keyboard's modes are the outer terminal's,
  // out of reach.
  bool multiplexer = false;
  // The cursor's colour may be set (OSC 12) and put back (OSC 112): not on the
  // Linux console, which would print it, nor in GNU screen, which drops it.
  bool cursorColour = true;
  // The terminal takes UTF-8. An 8-bit terminal takes C1 controls in 0x80 to
  // 0x9F: it gets Latin-1 and the DEC line-drawing set instead. From the
  // locale here; the terminal's own answer to a probe decides (probeAnswers).
  bool utf8 = true;
};

TerminalCaps terminalCapsFor(const TerminalEnvironment& env);

// What the terminal answered at start-up to cursorStyleQuery and utf8Probe.
struct ProbeAnswers {
  std::optional<int> cursorStyle;           // the DECSCUSR number in force
  std::optional<std::string> cursorColour;  // the answer to kCursorColourQuery: "rgb:0000/0000/0000"
  std::optional<bool> utf8;                 // the probe's two bytes took one column
  bool complete = false;                    // the cursor report came: nothing more will
  std::string rest;                         // the bytes that were no answer (typed keys)
};

// DECRQSS for the cursor style (DECSCUSR).
inline constexpr std::string_view kCursorStyleQuery = "\x1bP$q q\x1b\\";
// The cursor's colour (OSC 12), for the way out where a terminal does not
// take OSC 112 (urxvt).
inline constexpr std::string_view kCursorColourQuery = "\x1b]12;?\x1b\\";
// A character of two UTF-8 bytes at the top left, then a cursor position
// report: a UTF-8 terminal moves one column, an 8-bit one two.
inline constexpr std::string_view kUtf8Probe = "\x1b[H\xc3\xa9\x1b[6n";
ProbeAnswers probeAnswers(std::string_view bytes);

// The DECSCUSR sequence that puts a reported cursor style back.
std::string cursorStyleSequence(int style);

// The colour mode for the environment variables COLORTERM, TERM and NO_COLOR
// (nullptr where unset).
ColourMode colourModeFor(const char* colorTerm, const char* term, const char* noColor);

// Green, cyan, brown and light grey: the backgrounds brighter than dark grey,
// shown as reverse video where there are no colours.
bool lightBackground(std::uint8_t attr);

// The full SGR sequence (ESC[0;...m) for a DOS attribute.
std::string sgrFor(std::uint8_t attr, ColourMode mode);

// The SGR sequence for a text colour 0-15 on black, the background a line
// program's DOS colours are meant for (bright yellow alone would not read on a
// light terminal); empty without colours.
std::string sgrForTextColour(int colour, ColourMode mode);

// A CP437 code as it goes to the terminal: its glyph, never a control byte
// (codes 0-31 and 127 are their DOS graphic characters, 0 and 255 blanks).
void appendTerminalGlyph(std::string& out, std::uint8_t code);
// CP437 text as it goes to the terminal, each code by appendTerminalGlyph.
std::string terminalText(std::string_view cp437);

// CP437 codes as an 8-bit terminal shows them: Latin-1 where it has the
// glyph, frames and blocks from the DEC line-drawing set (switched in and out
// with ESC ( 0 and ESC ( B), the rest as ASCII; never a byte from 0x80 to
// 0x9F, never a control byte. The encoder remembers which set is in.
class EightBitEncoder {
 public:
  void append(std::string& out, std::uint8_t code);
  // Back to ASCII (the set the terminal had before).
  void finish(std::string& out);
  // The terminal's set is unknown: the next glyph designates its own.
  void forget() { known_ = false; }

 private:
  void select(std::string& out, bool lineDrawing);
  bool known_ = false;
  bool lineDrawing_ = false;
};

// UTF-8 text of our own (a notice) for an 8-bit terminal: Latin-1, '?' for
// what Latin-1 lacks.
std::string latin1Text(std::string_view utf8);
// The error output as the run found its terminal: what a program says there
// after the end reaches an 8-bit terminal in Latin-1, a file or a pipe in
// UTF-8 as it is.
class ErrorOutput {
 public:
  void noteTerminal(bool utf8) { terminalUtf8_ = utf8; }
  std::string text(const std::string& utf8) const;

 private:
  bool terminalUtf8_ = true;
};

// Notes the terminal's character set in an ErrorOutput when the run ends,
// however it ends (a guard beside the terminal's own).
class TerminalCharsetNote {
 public:
  TerminalCharsetNote(ErrorOutput& out, std::function<bool()> utf8) : out_(out), utf8_(std::move(utf8)) {}
  TerminalCharsetNote(const TerminalCharsetNote&) = delete;
  TerminalCharsetNote& operator=(const TerminalCharsetNote&) = delete;
  ~TerminalCharsetNote() { out_.noteTerminal(utf8_()); }

 private:
  ErrorOutput& out_;
  std::function<bool()> utf8_;
};

// CP437 text for an 8-bit terminal without switching its character set: each
// code's glyph in Latin-1, '?' where Latin-1 lacks it; never a control byte.
std::string latin1TerminalText(std::string_view cp437);

// The Linux console's bell sounding at `hz` until the next call; 0 silences
// it and puts the bell's pitch and length back for a plain BEL.
std::string linuxBellTone(int hz);

}  // namespace units
