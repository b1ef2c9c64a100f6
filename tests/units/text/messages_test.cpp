// The messages' language by the environment, their arguments placed by
// number, and the catalogue looked up.
#include "units/text/messages.h"

#include <gtest/gtest.h>

#include "tests/support/english_messages.h"

namespace units {
namespace {

TEST(MessagesTest, TheLanguageByGettextsRule) {
  const struct {
    const char *language, *lcAll, *lcMessages, *lang;
    Language expected;
    const char* why;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, Language::German, "nothing set"},
      {nullptr, nullptr, nullptr, "C", Language::German, "C"},
      {nullptr, nullptr, nullptr, "POSIX", Language::German, "POSIX"},
      {nullptr, nullptr, nullptr, "C.UTF-8", Language::German, "C.UTF-8"},
      {"en", nullptr, nullptr, "C", Language::German, "LANGUAGE does not count under C"},
      {nullptr, nullptr, nullptr, "de_DE.UTF-8", Language::German, "German"},
      {nullptr, nullptr, nullptr, "en_GB.UTF-8", Language::English, "English"},
      {nullptr, nullptr, nullptr, "en_US", Language::English, "English without a set"},
      {nullptr, nullptr, nullptr, "fr_FR.UTF-8", Language::German, "no catalogue: German"},
      {nullptr, "en_US.UTF-8", nullptr, "de_DE.UTF-8", Language::English, "LC_ALL first"},
      {nullptr, "", "en_IE.UTF-8", "de_DE.UTF-8", Language::English, "an empty LC_ALL does not count"},
      {nullptr, "C", "en_IE.UTF-8", nullptr, Language::German, "LC_ALL=C"},
      {"en:de", nullptr, nullptr, "de_DE.UTF-8", Language::English, "LANGUAGE's first"},
      {"de:en", nullptr, nullptr, "en_US.UTF-8", Language::German, "LANGUAGE's first is German"},
      {"", nullptr, nullptr, "en_US.UTF-8", Language::English, "an empty LANGUAGE"},
      {nullptr, nullptr, nullptr, "eo.UTF-8", Language::German, "Esperanto is no English"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(languageOf(c.language, c.lcAll, c.lcMessages, c.lang), c.expected) << c.why;
}

TEST(MessagesTest, ArgumentsArePlacedByNumber) {
  const std::string_view args[] = {"Stationsdatei", "juni.dat", "5"};
  const struct {
    const char* format;
    const char* placed;
  } cases[] = {
      {"Die %1$s »%2$s« ist schreibgeschützt", "Die Stationsdatei »juni.dat« ist schreibgeschützt"},
      {"%2$s: the %1$s is read-only", "juni.dat: the Stationsdatei is read-only"},  // another order
      {"%3$d QSOs, %3$d again", "5 QSOs, 5 again"},
      {"100 %% sicher", "100 % sicher"},
      {"%4$s has no argument", "%4$s has no argument"},
      {"ends in %", "ends in %"},
      {"%s without a number", "%s without a number"},
  };
  for (const auto& c : cases) EXPECT_EQ(placeArguments(c.format, args, 3), c.placed) << c.format;
}

// Without a catalogue (the German source), the form for the count and the
// arguments of every type.
TEST(MessagesTest, GermanMessagesWithCountsAndNumbers) {
  EXPECT_EQ(msg("Die Logdatei enthält %1$d Kontakte von %2$s", 12, std::string("DL1ABC")),
            "Die Logdatei enthält 12 Kontakte von DL1ABC");
  EXPECT_EQ(msgn("%1$d Befund.", "%1$d Befunde.", 1), "1 Befund.");
  EXPECT_EQ(msgn("%1$d Befund.", "%1$d Befunde.", 3), "3 Befunde.");
  EXPECT_EQ(msgn("%1$d Zeile von %2$s", "%1$d Zeilen von %2$s", 2, "juni.log"), "2 Zeilen von juni.log");
  std::string line = "QSO 007: ";
  appendMsg(line, "doppelt zu %2$s (%1$d)", 3, std::string_view("QSO 001"));
  EXPECT_EQ(line, "QSO 007: doppelt zu QSO 001 (3)");
}

// The build's English catalogue while a test asks for it, and the German
// source again after it: a second start under German looks nothing up.
TEST(MessagesTest, EnglishWhileAskedForAndGermanAgainAfter) {
  const char* source = "Optionen:";  // a message of units/text/command_line.cpp
  for (int round = 0; round < 2; ++round) {
    {
      test_support::EnglishMessages english;
      EXPECT_EQ(messageLanguage(), Language::English) << round;
      EXPECT_STRNE(tr(source), source) << round;
    }
    EXPECT_EQ(messageLanguage(), Language::German) << round;
    EXPECT_STREQ(tr(source), source) << round;
  }
}

}  // namespace
}  // namespace units
