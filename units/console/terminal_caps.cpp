#include "units/console/terminal_caps.h"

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

}  // namespace

bool lightBackground(std::uint8_t attr) {
  int bg = (attr >> 4) & 7;
  return bg == 2 || bg == 3 || bg == 6 || bg == 7;
}

TerminalEnvironment currentTerminalEnvironment() {
  return TerminalEnvironment{std::getenv("COLORTERM"), std::getenv("TERM"), std::getenv("NO_COLOR"),
                             std::getenv("STY"), std::getenv("TMUX")};
}

TerminalCaps terminalCapsFor(const TerminalEnvironment& env) {
  TerminalCaps caps;
  caps.placesCursor = env.term != nullptr && *env.term != '\0' && std::strcmp(env.term, "dumb") != 0;
  caps.linuxConsole = env.term != nullptr && std::strncmp(env.term, "linux", 5) == 0;
  // tmux inside GNU screen inherits STY, but the terminal is tmux then.
  auto set = [](const char* v) { return v != nullptr && *v != '\0'; };
  bool gnuScreen =
      !set(env.tmux) && (set(env.sty) || (env.term != nullptr && std::strncmp(env.term, "screen", 6) == 0));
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
  int fg = colour & 0x0f;
  std::string s = "\x1b[0";
  appendIntensity(s, fg, mode);
  appendForeground(s, fg, mode);
  return s + "m";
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

std::string linuxBellTone(int hz) {
  if (hz <= 0) return "\x1b[10;0]\a\x1b[10]\x1b[11]";
  return "\x1b[10;" + std::to_string(hz) + "]\x1b[11;" + std::to_string(kBellMaxMs) + "]\a";
}

}  // namespace units
