// The printer unit's messages in English: each failed action its own
// sentence with the printer and the reason, the lines not printed counted in
// the count's form, and a report the unit makes of them, in CP437 as the
// German one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/english_messages.h"
#include "tests/support/scratch_dir.h"
#include "units/printer/printer.h"
#include "units/printer/printer_backend.h"
#include "units/printer/printer_thread.h"
#include "units/text/cp437.h"

namespace units {
namespace {

constexpr PrinterAction kActions[] = {PrinterAction::Open, PrinterAction::Write, PrinterAction::Close,
                                      PrinterAction::Reach, PrinterAction::Use};

// Every action its own sentence in both languages, naming the printer and
// ending in the reason; in English without a German word or quote.
TEST(PrinterMessages, EveryActionItsOwnSentence) {
  const std::string name = utf8ToCp437("/dev/usb/lp0 Büro");
  const std::string reason = utf8ToCp437("Gerät nicht bereit");
  for (const bool english : {false, true}) {
    SCOPED_TRACE(english ? "English" : "German");
    std::optional<test_support::EnglishMessages> language;
    if (english) language.emplace();
    std::set<std::string> sentences;
    for (const PrinterAction action : kActions) {
      const PrinterFailure failure = printerFailure(name, action, reason);
      const std::string message = failure.what();
      EXPECT_NE(message.find(name), std::string::npos) << cp437ToUtf8(message);
      EXPECT_TRUE(message.ends_with(": " + reason)) << cp437ToUtf8(message);
      EXPECT_EQ(failure.reason(), reason);
      const std::string sentence = message.substr(0, message.size() - reason.size());
      if (english) {
        for (const char* german : {"Drucker", "werden", "\xaf", "\xae"})
          EXPECT_EQ(sentence.find(german), std::string::npos) << cp437ToUtf8(sentence);
      }
      sentences.insert(sentence);
    }
    EXPECT_EQ(sentences.size(), std::size(kActions));
  }
}

TEST(PrinterMessages, TheLinesNotPrintedInEnglish) {
  test_support::EnglishMessages english;
  const struct {
    long lines;
    std::vector<int> numbers;
    const char* text;
  } cases[] = {
      {1, {7}, "1 line is not printed (no. 7)"},
      {1, {0}, "1 line is not printed"},
      {3, {0, 0, 0}, "3 lines are not printed"},
      {12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 0}, "12 lines are not printed (no. 1-10, 12)"},
  };
  for (const auto& c : cases) EXPECT_EQ(unprintedText(c.lines, c.numbers), c.text) << c.text;
}

// Echo lines that found the printer not ready: the end's report in English,
// the printer's name placed as it is.
TEST(PrinterMessages, TheEndsReportInEnglish) {
  test_support::ScratchDir dir("printer-english");
  const std::string out = (dir / "b\xc3\xbcro.prn").string();
  setenv("TARVIK_PRINTER", ("file:" + out).c_str(), 1);
  setenv("TARVIK_PRINTER_STATUS", "0x30", 1);  // paper out
  {
    test_support::EnglishMessages english;
    {
      PrinterGuard guard = startPrinterUnit();
      openPrinter();
      printerEchoLine("DL1ABC", 7);
      printerEchoLine("DL2ABC", 8);
    }
    EXPECT_EQ(takePrinterReport(),
              "The printer \"" + out + "\" is not ready (paper out); 2 lines are not printed (no. 7-8).\n");
  }
  unsetenv("TARVIK_PRINTER");
  unsetenv("TARVIK_PRINTER_STATUS");
}

}  // namespace
}  // namespace units
