#include "units/console/terminal_caps.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "units/text/cp437.h"

namespace units {
namespace {

// The VGA text palette, index: DOS colour.
struct Rgb {
  int r, g, b;
};
constexpr Rgb kVga[16] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

// The 256-colour palette's entries nearest to the VGA colours: from its
// 6x6x6 cube (levels 0, 95, 135, 175, 215, 255) or its grey ramp (8 + 10n),
// never from the first 16, which each terminal sets in its own way.
constexpr int kPalette256Of[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

// DOS colours count blue, green, red from bit 0; ANSI counts red, green, blue.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The Linux console sounds its bell at a set pitch for a set time (below two
// seconds). A tone is a bell of the longest time, cut short by a bell of
// pitch 0.
constexpr int kBellMaxMs = 1999;

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

void appendRgb(std::string& out, const char* prefix, const Rgb& c) {
  out += prefix;
  appendNumber(out, c.r);
  out += ';';
  appendNumber(out, c.g);
  out += ';';
  appendNumber(out, c.b);
}

// ";1" where the mode shows a bright foreground as bold.
void appendIntensity(std::string& out, int fg, ColourMode mode) {
  if (fg >= 8 && (mode == ColourMode::LinuxBold || mode == ColourMode::None)) out += ";1";
}

void appendForeground(std::string& out, int fg, ColourMode mode) {
  switch (mode) {
    case ColourMode::TrueColour:
      appendRgb(out, ";38;2;", kVga[fg]);
      break;
    case ColourMode::Palette256:
      out += ";38;5;";
      appendNumber(out, kPalette256Of[fg]);
      break;
    case ColourMode::Ansi16:
      out += ';';
      appendNumber(out, fg < 8 ? 30 + kAnsiOf[fg] : 90 + kAnsiOf[fg - 8]);
      break;
    case ColourMode::LinuxBold:
      out += ';';
      appendNumber(out, 30 + kAnsiOf[fg & 7]);
      break;
    case ColourMode::None:
      break;
  }
}

void appendBackground(std::string& out, int bg, ColourMode mode) {
  switch (mode) {
    case ColourMode::TrueColour:
      appendRgb(out, ";48;2;", kVga[bg]);
      break;
    case ColourMode::Palette256:
      out += ";48;5;";
      appendNumber(out, kPalette256Of[bg]);
      break;
    case ColourMode::Ansi16:
    case ColourMode::LinuxBold:
      out += ';';
      appendNumber(out, 40 + kAnsiOf[bg]);
      break;
    case ColourMode::None:
      break;
  }
}

// Whether `text` holds `word` (lower case), whatever its letter case.
bool names(const char* text, std::string_view word) {
  if (text == nullptr) return false;
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find(word) != std::string::npos;
}

// The DEC line-drawing character for the CP437 codes B0-DF: the shades and
// blocks as the checker board, the double lines as single ones.
constexpr std::string_view kLineDrawing = "aaaxuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjlaaaaa";
static_assert(kLineDrawing.size() == 0xE0 - 0xB0);

// Digits at `at`; their value, and `at` moved past them.
std::optional<int> number(std::string_view s, std::size_t& at) {
  std::size_t start = at;
  int value = 0;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9' && at - start < 6)
    value = value * 10 + (s[at++] - '0');
  if (at == start) return std::nullopt;
  return value;
}

}  // namespace

bool lightBackground(std::uint8_t attr) {
  int bg = (attr >> 4) & 7;
  return bg == 2 || bg == 3 || bg == 6 || bg == 7;
}

bool screenNearerThanTmux(const char* sty, const char* tmux, int pid, int (*parentOf)(int)) {
  if (sty == nullptr || tmux == nullptr) return false;
  const int screenPid = std::atoi(sty);
  const char* comma = std::strchr(tmux, ',');
  const int tmuxPid = comma != nullptr ? std::atoi(comma + 1) : 0;
  // A chain of processes is short; the bound only guards against a loop.
  for (int step = 0; step < 256 && pid > 1; ++step) {
    pid = parentOf(pid);
    if (pid <= 0) return false;
    if (pid == screenPid) return true;
    if (pid == tmuxPid) return false;
  }
  return false;
}

namespace {

// The parent of `pid` from /proc (its fourth field, after the name in
// parentheses, which may hold blanks); 0 where it cannot be read.
int parentFromProc(int pid) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
  std::FILE* file = std::fopen(path, "re");
  if (file == nullptr) return 0;
  char text[512];
  std::size_t length = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[length] = '\0';
  const char* end = std::strrchr(text, ')');
  int parent = 0;
  if (end == nullptr || std::sscanf(end + 1, " %*c %d", &parent) != 1) return 0;
  return parent;
}

}  // namespace

TerminalEnvironment currentTerminalEnvironment() {
  TerminalEnvironment env{std::getenv("COLORTERM"), std::getenv("TERM"), std::getenv("NO_COLOR"),
                          std::getenv("STY"),       std::getenv("TMUX"), std::getenv("LC_ALL"),
                          std::getenv("LC_CTYPE"),  std::getenv("LANG")};
  if (env.sty != nullptr && *env.sty != '\0' && env.tmux != nullptr && *env.tmux != '\0' &&
      screenNearerThanTmux(env.sty, env.tmux, static_cast<int>(getpid()), parentFromProc)) {
    env.tmux = nullptr;
  }
  return env;
}

TerminalCaps terminalCapsFor(const TerminalEnvironment& env) {
  TerminalCaps caps;
  caps.placesCursor = env.term != nullptr && *env.term != '\0' && std::strcmp(env.term, "dumb") != 0;
  caps.linuxConsole = env.term != nullptr && std::strncmp(env.term, "linux", 5) == 0;
  // Where one multiplexer runs in the other, currentTerminalEnvironment has left
  // out the outer one's variable; with both set (tmux in screen) it is tmux.
  auto set = [](const char* v) { return v != nullptr && *v != '\0'; };
  bool gnuScreen =
      !set(env.tmux) && (set(env.sty) || (env.term != nullptr && std::strncmp(env.term, "screen", 6) == 0));
  const char* locale = set(env.lcAll) ? env.lcAll : set(env.lcCtype) ? env.lcCtype : env.lang;
  caps.utf8 = names(locale, "utf-8") || names(locale, "utf8");
  caps.multiplexer =
      gnuScreen || set(env.tmux) || (env.term != nullptr && std::strncmp(env.term, "tmux", 4) == 0);
  caps.cursorColour = !caps.linuxConsole && !gnuScreen;
  if (gnuScreen) {
    caps.backgroundErase = env.term != nullptr && std::strstr(env.term, "bce") != nullptr;
    caps.alternateScreen = false;
  }
  if (env.noColor != nullptr && *env.noColor != '\0') {
    caps.colours = ColourMode::None;
  } else if (env.colorTerm != nullptr &&
             (std::strcmp(env.colorTerm, "truecolor") == 0 || std::strcmp(env.colorTerm, "24bit") == 0)) {
    caps.colours = ColourMode::TrueColour;
  } else if (caps.linuxConsole) {
    caps.colours = ColourMode::LinuxBold;
  } else if (env.term != nullptr && std::strstr(env.term, "256color") != nullptr) {
    caps.colours = ColourMode::Palette256;
  } else {
    caps.colours = ColourMode::Ansi16;
  }
  return caps;
}

ColourMode colourModeFor(const char* colorTerm, const char* term, const char* noColor) {
  return terminalCapsFor(TerminalEnvironment{colorTerm, term, noColor}).colours;
}

std::string sgrFor(std::uint8_t attr, ColourMode mode) {
  int fg = attr & 0x0f;
  std::string s = "\x1b[0";
  appendIntensity(s, fg, mode);
  if (attr & 0x80) s += ";5";
  appendForeground(s, fg, mode);
  appendBackground(s, (attr >> 4) & 0x07, mode);
  if (mode == ColourMode::None && lightBackground(attr)) s += ";7";
  return s + "m";
}

std::string sgrForTextColour(int colour, ColourMode mode) {
  if (mode == ColourMode::None) return {};
  return sgrFor(static_cast<std::uint8_t>(colour & 0x0f), mode);
}

void appendTerminalGlyph(std::string& out, std::uint8_t code) {
  if (code == 0 || code == 255) {
    out += ' ';
  } else {
    appendUtf8(out, cp437ToUnicode(code));
  }
}

std::string terminalText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) appendTerminalGlyph(out, static_cast<std::uint8_t>(c));
  return out;
}

ProbeAnswers probeAnswers(std::string_view bytes) {
  ProbeAnswers answers;
  std::size_t at = 0;
  while (at < bytes.size()) {
    // DCS 1 $ r Ps SP q ST (0 in place of the 1 from some terminals, no Ps
    // where the request was not understood).
    if (bytes.substr(at).starts_with("\x1bP") && bytes.size() >= at + 5 && bytes.substr(at + 3, 2) == "$r") {
      std::size_t end = bytes.find("\x1b\\", at);
      if (end == std::string_view::npos) break;  // cut off: the rest comes later
      std::size_t p = at + 5;
      std::optional<int> style = number(bytes, p);
      if (style && bytes.substr(p).starts_with(" q") && p + 2 == end) answers.cursorStyle = style;
      at = end + 2;
      continue;
    }
    // OSC 12 ; colour, ended by ST or BEL; only the characters of a colour
    // are taken, since the colour is sent back to the terminal.
    if (bytes.substr(at).starts_with("\x1b]12;")) {
      std::size_t end = bytes.find_first_of("\a\x1b", at + 5);
      if (end == std::string_view::npos || (bytes[end] == '\x1b' && end + 1 >= bytes.size())) break;
      if (bytes[end] == '\x1b' && bytes[end + 1] != '\\') {  // no answer: what follows is taken anew
        at = end;
        continue;
      }
      std::string_view colour = bytes.substr(at + 5, end - at - 5);
      if (!colour.empty() && colour.size() <= 40 &&
          colour.find_first_not_of("0123456789abcdefABCDEFrgbRGB:/#") == std::string_view::npos)
        answers.cursorColour = std::string(colour);
      at = end + (bytes[end] == '\a' ? 1 : 2);
      continue;
    }
    // CSI row ; column R
    if (bytes.substr(at).starts_with("\x1b[")) {
      std::size_t p = at + 2;
      std::optional<int> row = number(bytes, p);
      if (row && p < bytes.size() && bytes[p] == ';') {
        ++p;
        std::optional<int> column = number(bytes, p);
        if (column && p < bytes.size() && bytes[p] == 'R') {
          answers.utf8 = *column == 2;
          answers.complete = true;
          at = p + 1;
          continue;
        }
      }
    }
    answers.rest += bytes[at++];
  }
  answers.rest += bytes.substr(at);
  return answers;
}

std::string cursorStyleSequence(int style) { return "\x1b[" + std::to_string(style) + " q"; }

namespace {

// A CP437 code's glyph in Latin-1, '?' where it has none.
char latin1Glyph(std::uint8_t code) {
  char32_t ch = code == 0 || code == 255 ? U' ' : cp437ToUnicode(code);
  if ((ch >= 0x20 && ch < 0x7F) || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<char>(ch);
  if (ch == 0x2219) return '\xb7';  // the bullet operator as the middle dot
  if (ch == 0x221A) return '+';     // the check mark: there, beside a '-' for not there
  return '?';
}

}  // namespace

std::string latin1TerminalText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) out += latin1Glyph(static_cast<std::uint8_t>(c));
  return out;
}

void EightBitEncoder::select(std::string& out, bool lineDrawing) {
  if (known_ && lineDrawing_ == lineDrawing) return;
  out += lineDrawing ? "\x1b(0" : "\x1b(B";
  known_ = true;
  lineDrawing_ = lineDrawing;
}

void EightBitEncoder::append(std::string& out, std::uint8_t code) {
  if (code >= 0xB0 && code < 0xE0) {
    select(out, true);
    out += kLineDrawing[code - 0xB0];
    return;
  }
  select(out, false);
  out += latin1Glyph(code);
}

void EightBitEncoder::finish(std::string& out) { select(out, false); }

std::string ErrorOutput::text(const std::string& utf8) const {
  return terminalUtf8_ || ::isatty(2) != 1 ? utf8 : latin1Text(utf8);
}

std::string latin1Text(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t ch = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
      ch = (ch << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(length);
    bool shown = (ch >= 0x20 && ch < 0x7F) || (ch >= 0xA0 && ch <= 0xFF);
    out += shown ? static_cast<char>(ch) : '?';
  }
  return out;
}

std::string linuxBellTone(int hz) {
  if (hz <= 0) return "\x1b[10;0]\a\x1b[10]\x1b[11]";
  return "\x1b[10;" + std::to_string(hz) + "]\x1b[11;" + std::to_string(kBellMaxMs) + "]\a";
}

}  // namespace units
