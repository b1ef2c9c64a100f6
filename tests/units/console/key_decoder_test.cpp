// The key decoder: the sequences of each terminal family, an Esc and the key
// after it in one read and in two, the Esc timeout, Meta as Esc, UTF-8 input,
// control bytes and what it must drop.
#include "units/console/key_decoder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace units {
namespace {

using Keys = std::vector<Key>;

Key ext(std::uint8_t scan) { return Key::extended(scan); }

struct SequenceCase {
  const char* terminal;
  std::string bytes;
  Keys keys;
};

class KeyDecoderSequenceTest : public ::testing::TestWithParam<SequenceCase> {};

// A whole sequence gives its key at its last byte, nothing is left pending,
// and the timeout afterwards adds nothing.
TEST_P(KeyDecoderSequenceTest, DecodesTheSequenceAtOnce) {
  const SequenceCase& c = GetParam();
  KeyDecoder d;
  EXPECT_EQ(d.read(c.bytes), c.keys) << c.terminal;
  EXPECT_EQ(d.timeoutLeft(), -1) << c.terminal;
  EXPECT_TRUE(d.idle(1000).empty()) << c.terminal;
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, KeyDecoderSequenceTest,
    ::testing::Values(
        // xterm and VTE (GNOME Terminal and friends).
        SequenceCase{"xterm F1", "\x1bOP", {ext(59)}}, SequenceCase{"xterm F4", "\x1bOS", {ext(62)}},
        SequenceCase{"xterm F5", "\x1b[15~", {ext(63)}}, SequenceCase{"xterm F6", "\x1b[17~", {ext(64)}},
        SequenceCase{"xterm F9", "\x1b[20~", {ext(67)}}, SequenceCase{"xterm F10", "\x1b[21~", {ext(68)}},
        SequenceCase{"xterm F11", "\x1b[23~", {ext(133)}}, SequenceCase{"xterm F12", "\x1b[24~", {ext(134)}},
        SequenceCase{"xterm Shift+F1", "\x1b[1;2P", {ext(84)}},
        SequenceCase{"xterm Shift+F10", "\x1b[21;2~", {ext(93)}},
        SequenceCase{"xterm Ctrl+F5", "\x1b[15;5~", {ext(98)}},
        SequenceCase{"xterm Ctrl+F4", "\x1b[1;5S", {ext(97)}},
        SequenceCase{"xterm Alt+F1", "\x1b[1;3P", {ext(104)}},
        SequenceCase{"xterm Alt+F10", "\x1b[21;3~", {ext(113)}},
        SequenceCase{"xterm Ctrl+Alt+F10", "\x1b[21;7~", {ext(113)}},
        SequenceCase{"xterm Shift+F12", "\x1b[24;2~", {ext(136)}},
        SequenceCase{"xterm up", "\x1b[A", {ext(72)}}, SequenceCase{"xterm down", "\x1b[B", {ext(80)}},
        SequenceCase{"xterm right", "\x1b[C", {ext(77)}}, SequenceCase{"xterm left", "\x1b[D", {ext(75)}},
        SequenceCase{"xterm app left", "\x1bOD", {ext(75)}}, SequenceCase{"xterm home", "\x1b[H", {ext(71)}},
        SequenceCase{"xterm end", "\x1b[F", {ext(79)}}, SequenceCase{"xterm app end", "\x1bOF", {ext(79)}},
        SequenceCase{"xterm ins", "\x1b[2~", {ext(82)}}, SequenceCase{"xterm del", "\x1b[3~", {ext(83)}},
        SequenceCase{"xterm pgup", "\x1b[5~", {ext(73)}}, SequenceCase{"xterm pgdn", "\x1b[6~", {ext(81)}},
        SequenceCase{"xterm Ctrl+left", "\x1b[1;5D", {ext(115)}},
        SequenceCase{"xterm Shift+right", "\x1b[1;2C", {ext(77)}},
        SequenceCase{"xterm Ctrl+del", "\x1b[3;5~", {ext(147)}},
        SequenceCase{"xterm keypad Enter", "\x1bOM", {Key::plain(13)}},
        SequenceCase{"old xterm Ctrl+F1", "\x1bO5P", {ext(94)}},
        SequenceCase{"VTE Ctrl+F10", "\x1b[21;5~", {ext(103)}},
        // tmux: VT220 Home and End, Meta as an Esc in front.
        SequenceCase{"tmux home", "\x1b[1~", {ext(71)}}, SequenceCase{"tmux end", "\x1b[4~", {ext(79)}},
        SequenceCase{"tmux M-F10", "\x1b\x1b[21~", {ext(113)}},
        SequenceCase{"tmux M-F1", "\x1b\x1bOP", {ext(104)}},
        SequenceCase{"tmux M-Up", "\x1b\x1b[A", {ext(152)}},
        // rxvt.
        SequenceCase{"rxvt F1", "\x1b[11~", {ext(59)}}, SequenceCase{"rxvt F4", "\x1b[14~", {ext(62)}},
        SequenceCase{"rxvt Ctrl+F1", "\x1b[11^", {ext(94)}},
        SequenceCase{"rxvt Ctrl+F10", "\x1b[21^", {ext(103)}},
        SequenceCase{"rxvt Shift+F3", "\x1b[25~", {ext(86)}},
        SequenceCase{"rxvt Shift+F10", "\x1b[34~", {ext(93)}},
        SequenceCase{"rxvt Alt+F10", "\x1b\x1b[21~", {ext(113)}},
        SequenceCase{"rxvt home", "\x1b[7~", {ext(71)}}, SequenceCase{"rxvt end", "\x1b[8~", {ext(79)}},
        SequenceCase{"rxvt Shift+ins", "\x1b[2$", {ext(82)}},
        SequenceCase{"rxvt Ctrl+left", "\x1bOd", {ext(115)}},
        SequenceCase{"rxvt Shift+left", "\x1b[d", {ext(75)}},
        // The Linux console.
        SequenceCase{"linux F1", "\x1b[[A", {ext(59)}}, SequenceCase{"linux F5", "\x1b[[E", {ext(63)}},
        SequenceCase{"linux F6", "\x1b[17~", {ext(64)}}, SequenceCase{"linux F10", "\x1b[21~", {ext(68)}},
        // Several keys in one read.
        SequenceCase{"burst", "a\x1b[D\x1b[3~b", {Key::plain('a'), ext(75), ext(83), Key::plain('b')}}));

TEST(KeyDecoderTest, LoneEscResolvesAfterTheTimeout) {
  KeyDecoder d;
  EXPECT_TRUE(d.read("\x1b").empty());
  EXPECT_EQ(d.timeoutLeft(), 50);
  EXPECT_TRUE(d.idle(49).empty());
  EXPECT_EQ(d.timeoutLeft(), 1);
  EXPECT_EQ(d.idle(1), (Keys{Key::plain(27)}));
  EXPECT_EQ(d.timeoutLeft(), -1);
}

// Pauses after a lone Esc: nothing until they add up to the timeout, then the
// Esc, however long the last one was.
TEST(KeyDecoderTest, PausesAddUpToTheTimeout) {
  constexpr int kLongest = std::numeric_limits<int>::max();
  const std::vector<std::vector<int>> cases = {
      {49, 1}, {10, 10, 30}, {-5, 50}, {kLongest}, {1, kLongest}, {49, kLongest},
  };
  for (const std::vector<int>& pauses : cases) {
    KeyDecoder d;
    d.read("\x1b");
    for (std::size_t i = 0; i + 1 < pauses.size(); ++i) EXPECT_TRUE(d.idle(pauses[i]).empty()) << i;
    EXPECT_EQ(d.idle(pauses.back()), (Keys{Key::plain(27)})) << pauses.size() << " pauses";
    EXPECT_EQ(d.timeoutLeft(), -1);
  }
}

// Plain keys, one for each character of `text`.
Keys typed(std::string_view text) {
  Keys keys;
  for (char c : text) keys.push_back(Key::plain(static_cast<std::uint8_t>(c)));
  return keys;
}

Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct ReadsCase {
  const char* name;
  std::vector<std::string> reads;  // each as the terminal sent it in one go
  int gapMs;                       // the pause reported between two reads
  Keys keys;                       // once the timeout after the last has passed
};

// An Esc that ends a read is the Esc key, and the next read is typed anew,
// however soon it comes; Esc and a key in one read are Alt. Only the rest of a
// key's sequence, split over two reads within the timeout, completes it.
TEST(KeyDecoderTest, AnEscEndingAReadIsTheEscKey) {
  const Keys esc{Key::plain(27)};
  const ReadsCase cases[] = {
      {"a letter at once", {"\x1b", "o"}, 0, esc + typed("o")},
      {"a letter 5 ms later", {"\x1b", "o"}, 5, esc + typed("o")},
      {"a letter 20 ms later", {"\x1b", "o"}, 20, esc + typed("o")},
      {"a letter 40 ms later", {"\x1b", "o"}, 40, esc + typed("o")},
      {"a letter 80 ms later", {"\x1b", "o"}, 80, esc + typed("o")},
      {"Esc and the letter in one read", {"\x1bo"}, 0, {ext(24)}},
      {"an item, Esc, the next item", {"59\x1b", "ok1abc"}, 5, typed("59") + esc + typed("ok1abc")},
      {"O, then K", {"\x1b", "O", "K"}, 5, esc + typed("OK")},
      {"O and K in one read", {"\x1b", "OK"}, 5, esc + typed("OK")},
      {"a call beginning OH", {"\x1b", "OH2ABC"}, 5, esc + typed("OH2ABC")},
      {"Esc twice", {"\x1b", "\x1b"}, 5, esc + esc},
      {"Esc, then Up", {"\x1b", "\x1b[A"}, 5, esc + Keys{ext(72)}},
      {"Esc, then Alt+O", {"\x1b", "\x1bo"}, 5, esc + Keys{ext(24)}},
      {"Esc, then an umlaut", {"\x1b", "\xc3\xa4"}, 5, esc + Keys{Key::plain(132)}},
      {"Esc Esc, then a letter", {"\x1b\x1b", "x"}, 5, esc + esc + typed("x")},
      {"Alt+[, then a letter", {"\x1b[", "x"}, 5, Keys{ext(26)} + typed("x")},
      {"Up split after the Esc", {"\x1b", "[A"}, 5, {ext(72)}},
      {"Up split 40 ms apart", {"\x1b", "[A"}, 40, {ext(72)}},
      {"Up split after the bracket", {"\x1b[", "A"}, 5, {ext(72)}},
      {"Ctrl+Left split in its numbers", {"\x1b[1;", "5D"}, 5, {ext(115)}},
      {"F1 split, more keys after it", {"\x1b", "OP\x1b[B"}, 5, {ext(59), ext(80)}},
      {"Meta F10 split", {"\x1b\x1b", "[21~"}, 5, {ext(113)}},
      {"the rest after the timeout", {"\x1b", "[A"}, 50, esc + typed("[A")},
  };
  for (const ReadsCase& c : cases) {
    KeyDecoder d;
    Keys keys;
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
      if (i > 0) keys = keys + d.idle(c.gapMs);
      keys = keys + d.read(c.reads[i]);
    }
    keys = keys + d.idle(KeyDecoder::kEscapeTimeoutMs);
    EXPECT_EQ(keys, c.keys) << c.name;
    EXPECT_EQ(d.timeoutLeft(), -1) << c.name;
  }
}

struct EscThenF10Case {
  const char* name;
  std::string before;       // the bytes before the gap, each resolved
  std::vector<int> gapsMs;  // the pauses reported after them
  std::string after;
  Keys keys;
};

// "Esc, then F10" where the desktop takes Alt+F10: an Esc key followed by F10
// within two seconds is Alt+F10, at a person's pace and not only at once.
TEST(KeyDecoderTest, EscThenF10WithinTwoSecondsIsAltF10) {
  const Key esc = Key::plain(27);
  const EscThenF10Case cases[] = {
      {"300 ms", "\x1b", {300}, "\x1b[21~", {esc, ext(113)}},
      {"1.5 s in steps", "\x1b", {50, 700, 750}, "\x1b[21~", {esc, ext(113)}},
      {"2 s after the Esc", "\x1b", {50, 2000}, "\x1b[21~", {esc, ext(113)}},
      {"2 s in one pause", "\x1b", {2050}, "\x1b[21~", {esc, ext(113)}},
      {"rxvt at once", "", {}, "\x1b\x1b[21~", {ext(113)}},
      {"too late", "\x1b", {50, 1000, 1001}, "\x1b[21~", {esc, ext(68)}},
      {"too late in one pause", "\x1b", {2051}, "\x1b[21~", {esc, ext(68)}},
      {"plain F10", "", {300}, "\x1b[21~", {ext(68)}},
      {"a key between", "\x1b", {100}, "x\x1b[21~", {esc, Key::plain('x'), ext(68)}},
      {"Shift+F10 stays", "\x1b", {300}, "\x1b[21;2~", {esc, ext(93)}},
      {"once only", "\x1b", {300}, "\x1b[21~\x1b[21~", {esc, ext(113), ext(68)}},
  };
  for (const EscThenF10Case& c : cases) {
    KeyDecoder d;
    Keys out = d.read(c.before);
    for (int gap : c.gapsMs) {
      for (const Key& k : d.idle(gap)) out.push_back(k);
    }
    for (const Key& k : d.read(c.after)) out.push_back(k);
    EXPECT_EQ(out, c.keys) << c.name;
  }
}

struct EscCase {
  const char* name;
  std::string bytes;
  Keys atOnce;     // keys as the bytes arrive
  Keys onTimeout;  // keys once the timeout passed
};

// Esc followed by what is no sequence: the Esc stays an Esc, nothing is lost.
TEST(KeyDecoderTest, EscBeforeOtherKeys) {
  const EscCase cases[] = {
      {"Esc then Enter", "\x1b\r", {Key::plain(27), Key::plain(13)}, {}},
      {"two Esc", "\x1b\x1b", {}, {Key::plain(27), Key::plain(27)}},
      {"three Esc", "\x1b\x1b\x1b", {Key::plain(27)}, {Key::plain(27), Key::plain(27)}},
      {"Esc, then Alt+X", "\x1b\x1bx", {Key::plain(27), ext(45)}, {}},
      {"Esc before F1", "\x1b\x1b\x1bOP", {Key::plain(27), ext(104)}, {}},
      {"Alt+[ alone", "\x1b[", {}, {ext(26)}},
      {"Alt+Shift+O alone", "\x1bO", {}, {ext(24)}},
      {"Esc, then Alt+[", "\x1b\x1b[", {}, {Key::plain(27), ext(26)}},
  };
  for (const EscCase& c : cases) {
    KeyDecoder d;
    EXPECT_EQ(d.read(c.bytes), c.atOnce) << c.name;
    EXPECT_EQ(d.idle(50), c.onTimeout) << c.name;
  }
}

// Esc and a character in one go is Alt with its key (xterm's metaSendsEscape,
// urxvt, VTE, alacritty): the DOS extended key, which ends an item as F-keys do,
// never the character.
TEST(KeyDecoderTest, MetaAsEscIsTheDosAltKey) {
  struct Case {
    char key;  // after an Esc
    std::uint8_t scan;
  };
  const Case cases[] = {{'a', 30},  {'A', 30}, {'q', 16},  {'p', 25},  {'l', 38},
                        {'z', 44},  {'m', 50}, {'1', 120}, {'0', 129}, {'!', 120},
                        {'=', 131}, {' ', 57}, {'/', 53},  {'\\', 43}, {';', 39}};
  for (const Case& c : cases) {
    KeyDecoder d;
    EXPECT_EQ(d.read(std::string("\x1b") + c.key), (Keys{ext(c.scan)})) << c.key;
    EXPECT_EQ(d.timeoutLeft(), -1);
  }
}

// An 8-bit terminal sends Latin-1: its umlauts become their CP437 letters;
// C1 controls and UTF-8 are no keys there.
TEST(KeyDecoderTest, Latin1OnAnEightBitTerminal) {
  KeyDecoder d;
  d.setLatin1(true);
  EXPECT_EQ(d.read("m\xe4rz \xfc\xdf\xc4"
                   "a"),
            (Keys{Key::plain('m'), Key::plain(132), Key::plain('r'), Key::plain('z'), Key::plain(' '),
                  Key::plain(129), Key::plain(225), Key::plain(142), Key::plain('a')}));
  EXPECT_TRUE(d.read("\x9b\x85").empty());
  EXPECT_EQ(d.read("\x1b[D"), (Keys{ext(75)}));
  EXPECT_EQ(d.timeoutLeft(), -1);
}

struct DropCase {
  const char* name;
  std::string bytes;
};

// Sequences no key stands for, cut-off sequences and broken UTF-8 give no key,
// and the next key comes through unharmed.
TEST(KeyDecoderTest, DropsWhatIsNoKey) {
  const DropCase cases[] = {
      {"unknown number", "\x1b[99~"},
      {"unknown modifier", "\x1b[1;99P"},
      {"device attributes reply", "\x1b[?1;2c"},
      {"bracketed paste start", "\x1b[200~"},
      {"SGR mouse report", "\x1b[<0;10;5M"},
      {"focus in", "\x1b[I"},
      {"unknown SS3", "\x1bOz"},
      {"intermediate byte", "\x1b[2 q"},
      {"overlong sequence", "\x1b[" + std::string(40, '1') + "~"},
      {"cut-off sequence", "\x1b[15"},
      {"euro sign, not in CP437", "\xe2\x82\xac"},
      {"emoji", "\xf0\x9f\x98\x80"},
      {"stray continuation byte", "\xa4"},
      {"overlong slash", "\xc0\xaf"},
      {"overlong Esc", "\xc0\x9b"},
      {"surrogate", "\xed\xa0\x80"},
      {"invalid lead byte", "\xff"},
      {"half an umlaut", "\xc3"},
      {"note glyph would be Enter", "\xe2\x99\xaa"},
  };
  for (const DropCase& c : cases) {
    KeyDecoder d;
    Keys keys = d.read(c.bytes);
    for (const Key& k : d.idle(50)) keys.push_back(k);
    EXPECT_TRUE(keys.empty()) << c.name << ": " << ::testing::PrintToString(keys);
    EXPECT_EQ(d.timeoutLeft(), -1) << c.name;
    EXPECT_EQ(d.read("x"), (Keys{Key::plain('x')})) << c.name;
  }
}

TEST(KeyDecoderTest, ABrokenSequenceKeepsTheKeyThatBrokeIt) {
  KeyDecoder d;
  EXPECT_EQ(d.read("\x1b[1\r"), (Keys{Key::plain(13)}));
  EXPECT_EQ(d.read("\x1b[1\x1b[A"), (Keys{ext(72)}));
  EXPECT_EQ(d.read("\xc3"
                   "a"),
            (Keys{Key::plain('a')}));
}

TEST(KeyDecoderTest, Utf8BecomesCp437) {
  KeyDecoder d;
  // ä ö ü Ä Ö Ü ß ° and a no-break space.
  EXPECT_EQ(d.read("\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x84\xc3\x96\xc3\x9c\xc3\x9f\xc2\xb0\xc2\xa0"),
            (Keys{Key::plain(132), Key::plain(148), Key::plain(129), Key::plain(142), Key::plain(153),
                  Key::plain(154), Key::plain(225), Key::plain(248), Key::plain(255)}));
  // A box-drawing character, its three bytes in three reads.
  EXPECT_TRUE(d.read("\xe2").empty());
  EXPECT_TRUE(d.read("\x94").empty());
  EXPECT_EQ(d.read("\x80"), (Keys{Key::plain(196)}));
}

TEST(KeyDecoderTest, ControlBytes) {
  struct Case {
    std::uint8_t byte;
    Key key;
  };
  const Case cases[] = {
      {0x03, Key::ctrlBreak()}, {0x0d, Key::plain(13)}, {0x0a, Key::plain(13)}, {0x7f, Key::plain(8)},
      {0x08, Key::plain(8)},    {0x19, Key::plain(25)}, {0x09, Key::plain(9)},  {0x01, Key::plain(1)},
      {0x00, Key::extended(3)},  // Ctrl+@: a plain 0 would read as the start of an extended key
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    EXPECT_EQ(d.read(std::string(1, static_cast<char>(c.byte))), (Keys{c.key})) << int(c.byte);
  }
}

}  // namespace
}  // namespace units
