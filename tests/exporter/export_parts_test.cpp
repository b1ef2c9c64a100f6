// The exporter's parts on their own: the split of a record and its reports,
// the locator shape, the band names, the ASCII of the outside formats, the
// header file's lines and the command line.
#include <gtest/gtest.h>

#include "contest/contest_files.h"
#include "exporter/ascii_text.h"
#include "exporter/bands.h"
#include "exporter/export_log.h"
#include "exporter/header_file.h"
#include "exporter/options.h"
#include "tests/support/record.h"
#include "units/text/cp437.h"

namespace exporter {
namespace {

// A report split into `rst` and `number`; none where `rst` is nullptr.
void expectSplit(const std::optional<SplitReport>& split, const char* rst, long number, const char* text) {
  // The absent split has to be dealt with first: the ASSERT below demands a value and would fail
  // each row that rightly has none.
  if (rst == nullptr) {
    EXPECT_FALSE(split.has_value()) << text;
    return;
  }
  ASSERT_TRUE(split.has_value()) << text;
  EXPECT_EQ(split->rst, rst) << text;
  EXPECT_EQ(split->number, number) << text;
}

// A number of four digits is taken without a leading zero: "5991234" gives 599 and 1234, while
// "590012" has no split even with 12 due. A serial number of zero, as in "59000", is refused too.
TEST(SentReportTest, ReportAndSerialNumber) {
  const struct {
    const char* text;
    int expected;
    const char* rst;  // nullptr: no split
    long number;
  } cases[] = {
      {"59001", 1, "59", 1},
      {"599005", 5, "599", 5},
      {"591000", 1000, "59", 1000},
      {"591001", 1001, "59", 1001},
      {"591001", 1, "591", 1},
      {"591001", 7, "591", 1},
      {"5991234", 1234, "599", 1234},
      {"59000", 1, nullptr, 0},
      {"5900", 1, nullptr, 0},
      {"59", 1, nullptr, 0},
      {"5a001", 1, nullptr, 0},
      {"69001", 1, nullptr, 0},
      {"", 1, nullptr, 0},
      {"590012", 12, nullptr, 0},
  };
  for (const auto& c : cases) {
    expectSplit(splitSentReport(c.text, c.expected), c.rst, c.number, c.text);
  }
}

// Seven digits leave one reading, a report of three and a number of four, and there a leading zero
// is accepted: "5990123" gives 599 and 123. Eight digits, a first digit of 6 and a second digit of
// 0 give no split.
TEST(ReceivedReportTest, SplitByItsShape) {
  const struct {
    const char* text;
    const char* rst;  // nullptr: no split
    long number;
    bool eitherWay;
  } cases[] = {
      {"59012", "59", 12, false},   {"599102", "599", 102, true},   {"5991044", "599", 1044, false},
      {"599003", "599", 3, true},   {"591044", "591", 44, true},    {"591234", "591", 234, true},
      {"590123", "59", 123, false}, {"5901", nullptr, 0, false},    {"59", nullptr, 0, false},
      {"5x012", nullptr, 0, false}, {"", nullptr, 0, false},        {"59012345", nullptr, 0, false},
      {"69012", nullptr, 0, false}, {"5990123", "599", 123, false}, {"509012", nullptr, 0, false},
  };
  for (const auto& c : cases) {
    std::optional<SplitReport> split = splitReceivedReport(c.text);
    expectSplit(split, c.rst, c.number, c.text);
    // Rows without a split have no flag to compare, and reading it from an empty optional would be
    // undefined.
    if (split) {
      EXPECT_EQ(split->eitherWay, c.eitherWay) << c.text;
    }
  }
}

TEST(ExportRecordTest, ColumnsOfALoggerRecord) {
  std::string line = test_support::record({.date = "15.06.2024",
                                           .time = "14:05",
                                           .call = "DL0GTH",
                                           .sent = "599005",
                                           .received = "599102",
                                           .locator = "JO50WS",
                                           .points = "220",
                                           .duplicate = true});
  // The 5 is the serial number due for this record; it agrees with the 005 at the end of the sent
  // report and so confirms 599 as the report.
  ExportRecord r = splitExportRecord(line, 5);
  EXPECT_EQ(r.call, "DL0GTH");
  EXPECT_EQ(r.locator, "JO50WS");
  EXPECT_EQ(r.points, 220);
  EXPECT_TRUE(r.duplicate);
  EXPECT_FALSE(r.valid());
  // The three optionals are dereferenced below, so the test has to stop here if one of them is
  // empty.
  ASSERT_TRUE(r.at && r.sentReport && r.receivedReport);
  EXPECT_EQ(*r.at, (DateTime{2024, 6, 15, 14, 5}));
  EXPECT_EQ(r.sentReport->rst, "599");
  EXPECT_EQ(r.receivedReport->number, 102);
}

// Moving the hour can change day, month and year at once: 00:30 on 1 January 2025 less 2 hours is
// 22:30 on 31 December 2024.
TEST(ExportRecordTest, LocalTimeIsMovedToUniversalTimeOnTheCalendar) {
  const struct {
    const char* date;
    const char* time;
    int offset;
    DateTime ut;
  } cases[] = {
      {"01.01.2025", "00:30", 2, {2024, 12, 31, 22, 30}},
      {"01.03.2024", "01:00", 2, {2024, 2, 29, 23, 0}},
      {"31.12.2024", "23:10", -1, {2025, 1, 1, 0, 10}},
      {"15.06.2024", "14:05", 0, {2024, 6, 15, 14, 5}},
  };
  for (const auto& c : cases) {
    std::string line = test_support::record({.date = c.date, .time = c.time, .call = "DL1ABC"});
    ExportRecord r = splitExportRecord(line, 1, c.offset);
    ASSERT_TRUE(r.at.has_value()) << c.date;
    EXPECT_EQ(*r.at, c.ut) << c.date << " " << c.time;
  }
  for (const char* bad : {"32.01.2024", "29.02.2023", "1.1.2024", "xx.01.2024"}) {
    EXPECT_FALSE(splitExportRecord(test_support::record({.date = bad, .call = "DL1ABC"}), 1).at) << bad;
  }
  // Midnight is 00:00 of the new day; 24:00 is no time, and a bad time alone leaves the whole
  // moment empty.
  EXPECT_FALSE(splitExportRecord(test_support::record({.time = "24:00", .call = "DL1ABC"}), 1).at);
}

TEST(ExportRecordTest, AShortLineHasEmptyFields) {
  ExportRecord r = splitExportRecord("15.06.2024  14:01   DL1ABC", 1);
  EXPECT_EQ(r.call, "DL1ABC");
  EXPECT_TRUE(r.sent.empty() && r.received.empty() && r.locator.empty());
  EXPECT_FALSE(r.points.has_value());
  EXPECT_FALSE(r.sentReport.has_value());
  EXPECT_TRUE(splitExportRecord("", 1).call.empty());
}

// Covers what happens to the raw text before columns are read: the title line is dropped, carriage
// returns at a line's end go however many there are, an empty line stays a record, and a last line
// without a line end still counts.
TEST(ExportRecordTest, TheLogTextWithoutItsTitleLineEndsAndBeyond80Characters) {
  auto linesOf = [](const std::string& text) {
    ExportLog log;
    setLogText(log, text);
    std::vector<std::string> lines;
    RecordStream stream(log);
    while (const ExportRecord* r = stream.next()) lines.emplace_back(r->line);
    return lines;
  };
  const std::string cut(80, 'x');
  // "erste" is followed by two carriage returns and an empty line, hence the "" after it; keeping
  // that line keeps the count of the records behind it. The 90 characters of the last line are cut
  // to 80.
  EXPECT_EQ(linesOf(contest::kTitleLine + "\r\nerste\r\r\n\nzweite\n" + std::string(90, 'x')),
            (std::vector<std::string>{"erste", "", "zweite", cut}));
  EXPECT_TRUE(linesOf("").empty());
}

// The first pair of letters runs from A to R, the last from A to X, with two digits between them;
// the last pair may be missing, but not half of it.
TEST(LocatorShapeTest, FourOrSixCharacters) {
  for (const char* good : {"JO62QM", "AA00AA", "RR99XX", "JO62", "KO24PR"})
    EXPECT_TRUE(isWellFormedLocator(good)) << good;
  // "SO62QM" and "JO62QY" go one letter past their ranges, and "J062QM" has a zero in place of the
  // letter O. Lower case is refused as well, so a locator must be in capitals before it is tested.
  for (const char* bad : {"", "JO6", "JO62Q", "SO62QM", "JO62QY", "jo62qm", "J062QM", "JO62QM1", "****"}) {
    EXPECT_FALSE(isWellFormedLocator(bad)) << bad;
  }
}

// A bare number is a frequency in MHz and finds the band around it, so "145.5" gives 144 MHz. The
// names are fixed per band, not rounded from the input: 134928 becomes "144 GHz" and 241920
// becomes "248 GHz".
TEST(BandTest, FrequenciesAndNames) {
  const struct {
    const char* given;
    const char* edi;
    const char* adif;
  } cases[] = {
      {"50", "50 MHz", "6m"},       {"70", "70 MHz", "4m"},         {"144", "144 MHz", "2m"},
      {"145.5", "144 MHz", "2m"},   {"432", "432 MHz", "70cm"},     {"1296", "1,3 GHz", "23cm"},
      {"2320", "2,3 GHz", "13cm"},  {"3400", "3,4 GHz", "9cm"},     {"5760", "5,7 GHz", "6cm"},
      {"10368", "10 GHz", "3cm"},   {"24048", "24 GHz", "1.25cm"},  {"47088", "47 GHz", "6mm"},
      {"76032", "76 GHz", "4mm"},   {"122250", "120 GHz", "2.5mm"}, {"134928", "144 GHz", "2mm"},
      {"241920", "248 GHz", "1mm"}, {"2m", "144 MHz", "2m"},        {"70CM", "432 MHz", "70cm"},
      {"23cm", "1,3 GHz", "23cm"},  {"1,3 GHz", "1,3 GHz", "23cm"},
  };
  for (const auto& c : cases) {
    std::optional<Band> band = findBand(c.given);
    ASSERT_TRUE(band.has_value()) << c.given;
    EXPECT_EQ(band->edi, c.edi) << c.given;
    EXPECT_EQ(band->adif, c.adif) << c.given;
  }
  // "2" fails although "2m" is a band: without a unit it is read as 2 MHz. "2mm2" and "1..3" show
  // that the whole text has to parse, not just its beginning.
  for (const char* bad : {"", "100", "2", "2mm2", "1..3", "abc", "-144"}) EXPECT_FALSE(findBand(bad)) << bad;
}

// The spellings an operator writes in the header file or the option.
TEST(BandTest, UsualSpellings) {
  // Blanks before the unit, its case, and comma or point as decimal sign make no difference. The
  // unit itself does: "2 m" is 144 MHz, "2 mm" is 144 GHz.
  const std::pair<const char*, const char*> cases[] = {
      {"2 m", "144 MHz"},      {"2m", "144 MHz"},    {"144", "144 MHz"},     {"145 MHz", "144 MHz"},
      {"145,3MHz", "144 MHz"}, {"70 cm", "432 MHz"}, {"432", "432 MHz"},     {"1296 MHz", "1,3 GHz"},
      {"23cm", "1,3 GHz"},     {"23 CM", "1,3 GHz"}, {"1,3 GHz", "1,3 GHz"}, {"1.3GHz", "1,3 GHz"},
      {"10 GHz", "10 GHz"},    {"6 m", "50 MHz"},    {"2 mm", "144 GHz"},    {"144 mhz", "144 MHz"},
  };
  for (const auto& [given, edi] : cases) {
    std::optional<Band> band = findBand(given);
    ASSERT_TRUE(band.has_value()) << given;
    EXPECT_EQ(band->edi, edi) << given;
  }
  // "100 MHz" is well written but lies in no band; the others lack a number, use a unit that is
  // not known, or put the unit first.
  for (const char* bad : {"2 x", "MHz", "145 kHz", "100 MHz", "2 km", "m", "GHz 1,3"}) {
    EXPECT_FALSE(findBand(bad)) << bad;
  }
}

TEST(AsciiTest, UmlautsWrittenOutOthersLeftOut) {
  EXPECT_EQ(asciiFromUtf8("Müller, Hauptstraße 5, Öhringen, Äxte, Übach"),
            "Mueller, Hauptstrasse 5, Oehringen, Aexte, Uebach");
  // Letters without a written-out form vanish with no substitute, and so do the tab and the byte
  // FF, which is never valid in UTF-8; that is how "São", the tab and "x" run together as "Sox".
  EXPECT_EQ(asciiFromUtf8("Café São\tx\xff"), "Caf Sox");
  EXPECT_EQ(asciiFromCp437(units::utf8ToCp437("Österreich ä ü ß é")), "Oesterreich ae ue ss ");
  // The explicit length covers A, CR, LF, B and DEL. Control characters are dropped, so a field
  // cannot break a line of the output file.
  EXPECT_EQ(asciiFromCp437(std::string("A\r\nB\x7f", 5)), "AB");
}

TEST(HeaderFileTest, KeyValueLines) {
  HeaderFile h = parseHeaderLines({"\xEF\xBB\xBF# Station", "RName=Erika Müller", "  rcall = DK0TV ", "",
                                   "SAntH=12;410", "PCall=DL1XYZ", "Bogus=1", "nothing here", "TName=Juni"});
  EXPECT_EQ(h.values["RName"], "Erika Mueller");
  EXPECT_EQ(h.values["RCall"], "DK0TV");
  EXPECT_EQ(h.values["SAntH"], "12;410");
  EXPECT_EQ(h.values["TName"], "Juni");
  // Asked with contains, because the index operator of a standard map would insert the missing
  // key.
  EXPECT_FALSE(h.values.contains("PCall"));
  ASSERT_EQ(h.notes.size(), 3u);
  EXPECT_EQ(h.notes[0], "Kopfdatei, Zeile 6: PCall wird aus den Kontest-Dateien berechnet");
  EXPECT_EQ(h.notes[1], "Kopfdatei, Zeile 7: »Bogus« ist keine Kopfzeile der EDI-Datei");
  EXPECT_EQ(h.notes[2], "Kopfdatei, Zeile 8: ohne »=«, nicht übernommen");
}

// A header file saved by another editor: its encoding found and said, every
// line end a line end.
TEST(HeaderFileTest, EncodingsAndLineEnds) {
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
    // With carriage returns alone as line ends, an unsplit text would leave the second line inside
    // this value, so the check also proves the split.
    EXPECT_EQ(h.values["RName"], "Max") << c.what;
    EXPECT_EQ(h.values["RCity"], c.city) << c.what;
    // A lone FC byte is not valid UTF-8, which rules that encoding out. The bytes 84, 93 and 96
    // are control codes in Latin-1 but quotes and a dash in Windows-1252, and they decide between
    // the two.
    EXPECT_EQ(h.notes.empty() ? "" : h.notes.front(), c.note) << c.what;
    EXPECT_LE(h.notes.size(), 1u) << c.what;
  }
}

TEST(HeaderFileTest, SectionAndRemarks) {
  // The literal is broken after \xBC because the "b" that follows is a hex digit and would be read
  // as part of the escape.
  HeaderFile h = parseHeaderText(
      "PSect=SO\nRemarks=Antenne 10 m \xC3\xBC"
      "ber Grund\nremarks=[kein Abschnitt]\n");
  EXPECT_EQ(h.values["PSect"], "SO");
  // A remark that begins with "[" gets a blank in front, so that it cannot be taken for a section
  // line such as [Remarks] in the EDI file.
  EXPECT_EQ(h.remarks, (std::vector<std::string>{"Antenne 10 m ueber Grund", " [kein Abschnitt]"}));
  EXPECT_TRUE(h.notes.empty());
}

TEST(HeaderFileTest, TheTemplateReadsBackEmptyWithoutNotes) {
  std::vector<std::string> lines;
  std::string text = headerTemplate();
  // Each piece ends at a line feed; text after the last one would not be collected, so the
  // template has to end with a line feed for its last line to be tested.
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  HeaderFile h = parseHeaderLines(lines);
  EXPECT_TRUE(h.notes.empty());
  // A station line added to the template or taken from it changes this number.
  EXPECT_EQ(h.values.size(), 21u);  // every station line, the contest's two and the remarks commented out
  for (const auto& [key, value] : h.values) EXPECT_EQ(value, "") << key;
  EXPECT_FALSE(h.values.contains("TName"));
}

TEST(HeaderFileTest, ConfigFolderFromTheEnvironment) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Copied now, because the setenv calls below may invalidate the pointer getenv returned. After
  // them the pointer serves just to tell "was unset" from "was empty".
  std::string before = xdg != nullptr ? xdg : "";
  setenv("XDG_CONFIG_HOME", "/etc/cfg", 1);
  EXPECT_EQ(defaultHeaderPath(), "/etc/cfg/tarvik/edi-header");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the base directory rule says
  setenv("HOME", std::getenv("HOME") != nullptr ? std::getenv("HOME") : "/home/x", 1);
  EXPECT_EQ(defaultHeaderPath(), std::string(std::getenv("HOME")) + "/.config/tarvik/edi-header");
  // The environment belongs to the whole test process, so the variable goes back to its former
  // state, unset included, for the tests that run later.
  if (xdg != nullptr) {
    setenv("XDG_CONFIG_HOME", before.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

TEST(OptionsTest, LongAndShortForms) {
  // The first element is the program's name, as in argv. Values come as the next word or after
  // "=", and "fm" in lower case is accepted.
  ExportOptions o = parseOptions({"exporter", "--band", "432", "-c", "Juni-Contest", "--mode=fm", "-u", "2",
                                  "--strict", "--header", "/tmp/h", "-i", "DARC-UKW", "contests/juni"});
  EXPECT_EQ(o.contestName, "contests/juni");
  ASSERT_TRUE(o.band.has_value());
  EXPECT_EQ(o.band->edi, "432 MHz");
  EXPECT_EQ(o.tName, "Juni-Contest");
  EXPECT_EQ(o.mode, ModeCode::Fm);
  EXPECT_EQ(o.utcOffsetHours, 2);
  EXPECT_TRUE(o.strict);
  EXPECT_EQ(o.headerPath, "/tmp/h");
  EXPECT_EQ(o.contestId, "DARC-UKW");
  // Help and version are accepted without the contest name that a normal run is given.
  EXPECT_TRUE(parseOptions({"exporter", "--help"}).help);
  EXPECT_TRUE(parseOptions({"exporter", "-V"}).version);
  // A short option may have its value joined on, as in "-b2m".
  EXPECT_EQ(parseOptions({"exporter", "-b2m", "--mode", "CW/SSB", "x"}).mode, ModeCode::CwSsb);
  // Options may also follow the contest name.
  ExportOptions late = parseOptions({"exporter", "juni", "--band", "1296"});
  EXPECT_EQ(late.contestName, "juni");
  EXPECT_EQ(late.band->adif, "23cm");
}

TEST(OptionsTest, HelpLinesComeFromTheOptionTable) {
  std::string help = helpText("tarvik-exporter");
  EXPECT_EQ(help.rfind("Aufruf: tarvik-exporter [OPTION]... NAME\n", 0), 0u) << help;
  // Walking the table itself means an option added to it is checked here without a new line in the
  // test.
  for (const OptionSpec& spec : kOptions) {
    std::string start = "\n  --" + std::string(spec.name);
    if (!spec.value.empty()) start += "=" + std::string(spec.value);
    std::size_t at = help.find(start);
    // Has to stop the test: npos plus 1 wraps to 0, and the code below would then examine the
    // first line of the help instead of the option's.
    ASSERT_NE(at, std::string::npos) << spec.name;
    // Skips the line feed found at `at` and ends before the next one: with line feeds at 10 and 70
    // it takes 59 characters from position 11.
    std::string line = help.substr(at + 1, help.find('\n', at + 1) - at - 1);
    // A letter of 0 means the option has no short form, as with --no-map, whose line leaves the
    // place of "(-s) " blank.
    if (spec.letter != 0 && !spec.help.empty()) {
      EXPECT_NE(line.find(std::string("(-") + spec.letter + ") "), std::string::npos) << line;
    }
  }
  EXPECT_NE(help.find("  --strict             (-s) Befunde der Prüfung ergeben Status 3\n"),
            std::string::npos);
  EXPECT_NE(help.find("  --no-map                  keine Karte NAME.svg schreiben\n"), std::string::npos);
  EXPECT_NE(help.find("\n                       5760, 10368 und höher)"), std::string::npos) << help;
}

}  // namespace
}  // namespace exporter
