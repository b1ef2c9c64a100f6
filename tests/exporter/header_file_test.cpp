// The EDI header file: its key and value lines in any usual encoding, the
// section and remarks, the template, the configuration folder.
#include "exporter/header_file.h"

#include <gtest/gtest.h>

#include "units/text/cp437.h"

namespace exporter {
namespace {

// Feeds the header parser lines already split, or raw bytes whose encoding and line ends it must
// find out itself, and checks what comes back: values under the EDI spelling of their keys,
// remarks in order, and notes for the operator. The template is then read back by the same parser,
// and the default path is worked out from environment variables, which belong to the whole test
// process.
TEST(HeaderFileTest, KeyValueLines) {
  HeaderFile h = parseHeaderLines({"\xEF\xBB\xBF# Station", "RName=Erika Müller", "  rcall = DK0TV ", "",
                                   "SAntH=12;410", "PCall=DL1XYZ", "Bogus=1", "nothing here", "TName=Juni"});
  EXPECT_EQ(h.values["RName"], "Erika Mueller");
  EXPECT_EQ(h.values["RCall"], "DK0TV");
  EXPECT_EQ(h.values["SAntH"], "12;410");
  EXPECT_EQ(h.values["TName"], "Juni");
  // Asked with contains, since the index operator would insert the missing key and return an empty
  // value.
  EXPECT_FALSE(h.values.contains("PCall"));
  ASSERT_EQ(h.notes.size(), 3u);
  EXPECT_EQ(h.notes[0], "Kopfdatei, Zeile 6: PCall wird aus den Kontest-Dateien berechnet");
  EXPECT_EQ(h.notes[1], "Kopfdatei, Zeile 7: »Bogus« ist keine Kopfzeile der EDI-Datei");
  EXPECT_EQ(h.notes[2], "Kopfdatei, Zeile 8: ohne »=«, nicht übernommen");
}

// A header file saved by another editor: its encoding found and said, every
// line end a line end.
TEST(HeaderFileTest, EncodingsAndLineEnds) {
  // Some literals are split after an escape because a hex escape takes in every hex digit that
  // follows: without the break, the d of Sued would become part of it. The Windows-1252 sample
  // differs from Latin-1 by bytes from 0x80 to 0x9F, which are quotes and a dash only there.
  const struct {
    const char* what;
    std::string bytes;
    const char* city;
    const char* note;  // the first note, "" for none
  } cases[] = {
      {"UTF-8", "RName=Max\nRCity=N\xC3\xBCrnberg\n", "Nuernberg", ""},
      {"UTF-8 with a byte order mark, CR LF", "\xEF\xBB\xBFRName=Max\r\nRCity=N\xC3\xBCrnberg\r\n",
       "Nuernberg", ""},
      {"Latin-1", "RName=Max\nRCity=N\xFCrnberg \xDF\n", "Nuernberg ss",
       "Kopfdatei in Latin-1 gelesen, nicht in UTF-8 (bitte als UTF-8 speichern)"},
      {"Windows-1252",
       "RName=Max\r\nRCity=N\xFCrnberg \x84Mitte\x93 \x96 S\xFC"
       "d\r\n",
       "Nuernberg \"Mitte\" - Sued",
       "Kopfdatei in Windows-1252 gelesen, nicht in UTF-8 (bitte als UTF-8 speichern)"},
      {"CR alone", "RName=Max\rRCity=N\xC3\xBCrnberg\r", "Nuernberg", ""},
      {"CR alone, Latin-1, no last line end", "RName=Max\rRCity=N\xFCrnberg", "Nuernberg",
       "Kopfdatei in Latin-1 gelesen, nicht in UTF-8 (bitte als UTF-8 speichern)"},
  };
  for (const auto& c : cases) {
    HeaderFile h = parseHeaderText(c.bytes);
    EXPECT_EQ(h.values["RName"], "Max") << c.what;
    EXPECT_EQ(h.values["RCity"], c.city) << c.what;
    EXPECT_EQ(h.notes.empty() ? "" : h.notes.front(), c.note) << c.what;
    // One note for the whole file, however many of its lines hold such bytes.
    EXPECT_LE(h.notes.size(), 1u) << c.what;
  }
}

TEST(HeaderFileTest, SectionAndRemarks) {
  HeaderFile h = parseHeaderText(
      "PSect=SO\nRemarks=Antenne 10 m \xC3\xBC"
      "ber Grund\nremarks=[kein Abschnitt]\n");
  EXPECT_EQ(h.values["PSect"], "SO");
  // A remark that starts with a bracket gets a space in front, since a line starting with one
  // opens a section in an EDI file.
  EXPECT_EQ(h.remarks, (std::vector<std::string>{"Antenne 10 m ueber Grund", " [kein Abschnitt]"}));
  EXPECT_TRUE(h.notes.empty());
}

// Text is folded to ASCII by the table; what has no folding is named with
// its line and key, never dropped in silence.
TEST(HeaderFileTest, FoldedValuesAndWhatHasNoFolding) {
  HeaderFile h = parseHeaderLines({"STXEq=Selbstbau 1 kW € 500", "SAnte=4 × 11 Element", "RName=Anna\tTab",
                                   "RCity=Turm 中 Süd 中", "Remarks=λ/4"});
  EXPECT_EQ(h.values["STXEq"], "Selbstbau 1 kW EUR 500");
  EXPECT_EQ(h.values["SAnte"], "4 x 11 Element");
  EXPECT_EQ(h.values["RName"], "Anna Tab");
  EXPECT_EQ(h.values["RCity"], "Turm  Sued");
  EXPECT_EQ(h.remarks, std::vector<std::string>{"/4"});
  EXPECT_EQ(h.notes,
            (std::vector<std::string>{
                "Kopfdatei, Zeile 4: RCity: ohne Entsprechung in 7-Bit-ASCII, weggelassen: »中« (U+4E2D)",
                "Kopfdatei, Zeile 5: Remarks: ohne Entsprechung in 7-Bit-ASCII, weggelassen: »λ« (U+03BB)",
            }));
}

// SPowe is the number of watts, as the definition has it: a unit is taken
// off (and said), a text without a number of watts for certain is kept as
// typed and said.
TEST(HeaderFileTest, PowerIsTheNumberOfWatts) {
  const struct {
    const char* typed;
    const char* written;
    const char* unit;  // the unit named in the note; "" for none, nullptr for no number
  } cases[] = {
      {"750", "750", ""},
      {"0,5", "0.5", ""},
      {"750 W", "750", "W"},
      {"100 Watt", "100", "Watt"},
      {"1 kW", "1000", "kW"},
      {"1,5 kW", "1500", "kW"},
      {"1.5KW", "1500", "KW"},
      {"500 mW", "0.5", "mW"},
      {"0,250 W", "0.25", "W"},
      {"ca. 100 W", "ca. 100 W", nullptr},
      {"750 W PEP", "750 W PEP", nullptr},
      {"2x100 W", "2x100 W", nullptr},
      {"1.000 W", "1.000 W", nullptr},  // a thousand, or one?
      {"5 MW", "5 MW", nullptr},
      {"1,", "1,", nullptr},
  };
  for (const auto& c : cases) {
    HeaderFile h = parseHeaderLines({"RName=Max", std::string("SPowe=") + c.typed});
    EXPECT_EQ(h.values["SPowe"], c.written) << c.typed;
    std::string note;
    if (c.unit == nullptr) {
      note = std::string("Kopfdatei, Zeile 2: SPowe »") + c.typed +
             "« ist keine eindeutige Zahl von Watt (z. B. 750): so übernommen, ohne TX_PWR in der ADIF-Datei";
    } else if (*c.unit != '\0') {
      note = std::string("Kopfdatei, Zeile 2: SPowe »") + c.typed + "«: geschrieben " + c.written +
             ", die Zahl der Watt ohne die Einheit »" + c.unit + "«";
    }
    EXPECT_EQ(h.notes, note.empty() ? std::vector<std::string>{} : std::vector<std::string>{note}) << c.typed;
  }
  EXPECT_TRUE(parseHeaderLines({"SPowe="}).notes.empty());
}

TEST(HeaderFileTest, TheTemplateReadsBackEmptyWithoutNotes) {
  std::vector<std::string> lines;
  std::string text = headerTemplate();
  // Each round takes the text up to the next line end; text after the last one would be dropped.
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  HeaderFile h = parseHeaderLines(lines);
  EXPECT_TRUE(h.notes.empty());
  EXPECT_EQ(h.values.size(), 21u);  // every station line, the contest's two and the remarks commented out
  for (const auto& [key, value] : h.values) EXPECT_EQ(value, "") << key;
  EXPECT_FALSE(h.values.contains("TName"));
}

TEST(HeaderFileTest, ConfigFolderFromTheEnvironment) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Copied at once, because the pointer from getenv may no longer hold after setenv.
  std::string before = xdg != nullptr ? xdg : "";
  setenv("XDG_CONFIG_HOME", "/etc/cfg", 1);
  EXPECT_EQ(defaultHeaderPath(), "/etc/cfg/tarvik/edi-header");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the base directory rule says
  // Makes sure HOME is set, as building a string from a null pointer below would be undefined.
  setenv("HOME", std::getenv("HOME") != nullptr ? std::getenv("HOME") : "/home/x", 1);
  EXPECT_EQ(defaultHeaderPath(), std::string(std::getenv("HOME")) + "/.config/tarvik/edi-header");
  // A variable that was not set is removed again, not left empty.
  if (xdg != nullptr) {
    setenv("XDG_CONFIG_HOME", before.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
}  // namespace exporter
