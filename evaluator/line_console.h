// The evaluator's console: a line program on standard input and output. Texts
// go out as UTF-8 (from CP437), every code as its glyph, so no byte of a file
// reaches the terminal as a control; a typed line comes in as its bytes with
// the character set they are in. An 8-bit terminal (found by the probe at the
// first clearing, or by the locale where the input is no terminal) gets
// Latin-1 instead, and what is typed there is Latin-1. Colours (in the colour
// mode of the environment, none with NO_COLOR; the background with them, so
// they read on a light terminal) and clearing are sent only to a terminal
// that can place its cursor, so a report piped into a file or shown in a dumb
// terminal is plain text. Every write reaches the output before the call
// returns. While a LineConsole lives, SIGINT, SIGTERM and SIGHUP end the
// program through ProgramExit (at a read, a write or interruptionPoint)
// instead of killing it, so the terminal's settings and colours are always
// put back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <signal.h>

#include "units/console/dos_colour.h"
#include "units/console/terminal_caps.h"
#include "units/text/command_line.h"

namespace evaluator {

class LineConsole {
 public:
  LineConsole(int inputFd = 0, int outputFd = 1);
  ~LineConsole();
  LineConsole(const LineConsole&) = delete;
  LineConsole& operator=(const LineConsole&) = delete;

  bool outputIsTerminal() const { return outputIsTerminal_; }
  bool inputIsTerminal() const { return inputIsTerminal_; }
  // A terminal that takes escape sequences (not TERM=dumb, not unset).
  bool placesCursor() const { return placesCursor_; }
  // Whether texts go out as UTF-8 (always into a pipe or file).
  bool utf8() const { return utf8_; }

  // On a terminal that places its cursor: clears it in the colours set, cursor
  // to the top left; the first time it asks the terminal whether it takes
  // UTF-8. Elsewhere nothing.
  void clearScreen();
  // On a terminal with colours: the text colour of the DOS palette on the
  // black background the colours are meant for; elsewhere nothing.
  void setTextColour(units::DosColour colour);

  // Control codes are shown as their glyphs; writeLine's line end is the one
  // control byte that goes out.
  void write(std::string_view cp437);
  void writeLine(std::string_view cp437);

  // One line from the input as its bytes, without its line end. Reads byte by
  // byte so that nothing after the line end is taken from a pipe. On a
  // terminal the line is echoed by the terminal.
  std::string readLine();
  // The character set of those bytes: the terminal's, or, from a pipe, as
  // the bytes themselves are.
  units::NameBytes inputBytes() const;

  // Writes `prompt`, then reads one byte, not echoed: on a terminal the next
  // key without waiting for Enter (the terminal's settings restored at once;
  // taken before the prompt shows, so a key pressed at once is not echoed
  // either), otherwise the next byte of the input. Nothing at the end of the
  // input.
  std::optional<char> askKey(std::string_view prompt);

  // Ends the program through ProgramExit when a signal came in.
  static void interruptionPoint();

 private:
  void probeCharacterSet();
  std::optional<char> nextByte();

  int inputFd_, outputFd_;
  bool inputIsTerminal_, outputIsTerminal_;
  bool placesCursor_;
  bool utf8_;
  bool probed_ = false;
  units::ColourMode colours_;
  bool coloured_ = false;
  std::string typedAhead_;  // keys that came with the probe's answer
  struct sigaction previous_[3];
};

}  // namespace evaluator
