// The logger's English texts in the fields the screens fix: as wide as the
// German where what follows must stand in the same column (the labels, the
// dialog's prompts, the panel's labels), within the field where the field
// only bounds them (the message row, the panel's rows, the dialog's window,
// the title screen), and the letter that answers yes the one the questions
// offer.
#include "logger/messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "logger/call_history.h"
#include "logger/entry_form.h"
#include "logger/position.h"
#include "logger/rig_form.h"
#include "logger/side_file.h"
#include "logger/startup_dialog.h"
#include "tests/support/english_messages.h"
#include "units/console/console.h"
#include "units/console/headless_backend.h"
#include "units/text/fatal_error.h"
#include "units/text/upper_case.h"

namespace logger {
namespace {

enum class Fit {
  Label,   // a form label: as wide as the German, four blanks before and a colon at the end
  AsWide,  // as wide as the German: what follows it stands in the same column
  Within,  // at most `width` columns
};

struct FitCase {
  const char* what;
  std::function<std::string()> text;  // CP437, as the screen takes it
  Fit fit;
  std::size_t width = 0;
};

const auto kMessageRowWidth = kNoticeWidth;
const auto kPanelRow = static_cast<std::size_t>(kPositionWidth);
const auto kDialogRow = static_cast<std::size_t>(kFormWindow.right - kFormWindow.left + 1);

std::function<std::string()> text(const char* message) {
  return [message] { return screenText(message); };
}

// Every line of a text of several.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    out.push_back(text.substr(at, end - at));
  out.push_back(text.substr(at));
  return out;
}

const std::vector<FitCase>& fitCases() {
  static const std::vector<FitCase> cases = {
      {"call label", text(kCallLabel), Fit::Label},
      {"date label", text(kDateLabel), Fit::Label},
      {"time label", text(kTimeLabel), Fit::Label},
      {"sent report label", text(kSentLabel), Fit::Label},
      {"received report label", text(kReceivedLabel), Fit::Label},
      {"locator label", text(kLocatorLabel), Fit::Label},
      {"distance label", text(kDistanceLabel), Fit::Label},
      {"bearing label", text(kBearingLabel), Fit::Label},
      {"rig label", text(kRigLabel), Fit::Label},
      {"input prompt, the line starts after it", text(kInputPrompt), Fit::AsWide},
      {"serial number label", text(kSerialLabel), Fit::AsWide},
      {"score label", text(kScoreLabel), Fit::AsWide},
      {"contest name prompt", text(kAskContestName), Fit::AsWide},
      {"own locator prompt", text(kAskOwnLocator), Fit::AsWide},
      {"own call prompt", text(kAskOwnCall), Fit::AsWide},
      {"group prompt", text(kAskGroup), Fit::AsWide},
      {"printer question", text(kAskPrinter), Fit::AsWide},
      {"universal time question", text(kAskUniversalTime), Fit::AsWide},
      {"resume summary: the call", [] { return units::msgCp437(kSummaryCall, ""); }, Fit::AsWide},
      {"resume summary: locator and group, the group where the German has it",
       [] { return units::msgCp437(kSummaryLocatorAndGroup, "JO62QM", ""); }, Fit::AsWide},
      {"resume summary: the score", [] { return units::msgCp437(kSummaryScore, ""); }, Fit::AsWide},
      {"antenna label", text(kAntennaLabel), Fit::AsWide},
      {"last hour label", text(kLastHourLabel), Fit::AsWide},
      {"longest contact label", text(kLongestLabel), Fit::AsWide},
      {"station heading over its columns", text(kStationHeading), Fit::AsWide},
      {"title screen: version line from column 16",
       [] { return std::string(15, ' ') + screenText(kVersionLine); }, Fit::Within, units::kColumns},
      {"title screen: the key prompt from column 22",
       [] { return std::string(21, ' ') + screenText(kPressAnyKey); }, Fit::Within, units::kColumns},
      {"time difference question, its colon in its column", [] { return utcDifferencePrompt(-12); },
       Fit::AsWide},
      {"count lowering question", [] { return units::msgCp437(kAskLowerCount, 99999); }, Fit::Within,
       kDialogRow},
      {"capacity line", [] { return capacityLine(5000); }, Fit::Within, kDialogRow},
      {"contest name too long", [] { return units::msgCp437(kNameTooLong, 40); }, Fit::Within, kDialogRow},
      {"no title line", text(kNoTitleLine), Fit::Within, kDialogRow},
      {"numbers recomputed", text(kNumbersRecomputed), Fit::Within, kDialogRow},
      {"own locator invalid", text(kInvalidOwnLocator), Fit::Within, kDialogRow},
      {"contacts taken over", [] { return adoptedContacts(99999); }, Fit::Within, kDialogRow},
      {"contacts missing", [] { return missingContacts(99999, 99999); }, Fit::Within, kDialogRow},
      {"station file counts more", [] { return countedContacts(99999, 99999); }, Fit::Within, kDialogRow},
      {"no locking, first line", [] { return lines(screenText(kNoLocking)).front(); }, Fit::Within,
       kDialogRow},
      {"no locking, second line", [] { return lines(screenText(kNoLocking)).back(); }, Fit::Within,
       kDialogRow},
      {"printer on", text(kPrinterIsOn), Fit::Within, kMessageRowWidth},
      {"printer echo on", text(kPrinterEchoOn), Fit::Within, kMessageRowWidth},
      {"printer looked for", text(kPrinterSearching), Fit::Within, kMessageRowWidth},
      {"printer switched off", [] { return units::msgCp437(kPrinterSwitchedOff, "offline"); }, Fit::Within,
       kMessageRowWidth},
      {"printer not ready", [] { return units::msgCp437(kPrinterNotReady, "offline"); }, Fit::Within,
       kMessageRowWidth},
      {"no call", text(kNoCall), Fit::Within, kMessageRowWidth},
      {"not logged, disk full",
       [] { return units::msgCp437(kNotLogged, units::systemReason(ENOSPC) + " (juni.log)"); }, Fit::Within,
       kMessageRowWidth},
      {"log cut", [] { return units::msgCp437(kLogCut, 99999, 99999); }, Fit::Within, kMessageRowWidth},
      {"log ends inside a line", text(kLogEndsInLine), Fit::Within, kMessageRowWidth},
      {"log held elsewhere", text(kLogHeldElsewhere), Fit::Within, kMessageRowWidth},
      {"log replaced, as many", [] { return logReadAgain(true, 99999, 99999); }, Fit::Within,
       kMessageRowWidth},
      {"log replaced, others", [] { return logReadAgain(true, 99999, 99998); }, Fit::Within,
       kMessageRowWidth},
      {"log changed, as many", [] { return logReadAgain(false, 99999, 99999); }, Fit::Within,
       kMessageRowWidth},
      {"log changed, others", [] { return logReadAgain(false, 99999, 99998); }, Fit::Within,
       kMessageRowWidth},
      {"log full", [] { return logFull(5000); }, Fit::Within, kMessageRowWidth},
      {"logged, station file behind",
       [] { return units::msgCp437(kLoggedStationBehind, units::systemReason(ENOSPC)); }, Fit::Within,
       kMessageRowWidth},
      {"station file caught up", text(kStationCaughtUp), Fit::Within, kMessageRowWidth},
      {"refused locator", [] { return units::msgCp437(kNotALocator, "JO1ABC", 3, "0-9"); }, Fit::Within,
       kMessageRowWidth},
      {"far locator", [] { return units::msgCp437(kFarLocator, "FN20XR"); }, Fit::Within, kMessageRowWidth},
      {"typed locator, another band's",
       [] { return units::msgCp437(kTypedLocatorOnBand, "JO73GA", "1296", "JO50WT"); }, Fit::Within,
       kMessageRowWidth},
      {"typed locator, an earlier one",
       [] { return units::msgCp437(kTypedLocatorEarlier, "JO73GA", "JO50WT"); }, Fit::Within,
       kMessageRowWidth},
      {"rotator off", [] { return units::msgCp437(kRotatorOff, "timeout"); }, Fit::Within, kMessageRowWidth},
      {"rotator back", text(kRotatorBack), Fit::Within, kMessageRowWidth},
      {"rig off", [] { return units::msgCp437(kRigStopped, "keine Verbindung (rigctld.example.org:4532)"); },
       Fit::Within, kMessageRowWidth},
      {"rig back", text(kRigBack), Fit::Within, kMessageRowWidth},
      {"rig outside the band", [] { return units::msgCp437(kRigOutsideBand, "1,3 GHz", "1,3 GHz"); },
       Fit::Within, kMessageRowWidth},
      {"rig's value while it is off", text(kRigOff), Fit::Within, static_cast<std::size_t>(kRigValueWidth)},
      {"call file left out, short path",
       [] { return sideFileNotice(SideFileFault::NotAFile, "/dev/zero", kNoticeWidth); }, Fit::Within,
       kMessageRowWidth},
      {"earlier contests left out",
       [] {
         return leftOutNotice(
             {{"notizen.log", SideFileFault::NoStationFile}, {"a.log", SideFileFault::TooLarge}},
             kNoticeWidth);
       },
       Fit::Within, kMessageRowWidth},
      {"a station contest without a band", [] { return units::msgCp437(kContestWithoutBand, "juni23"); },
       Fit::Within, kMessageRowWidth},
      {"two contests on one band",
       [] { return units::msgCp437(kContestsOnOneBand, 2, "432", "juni70, juni70b"); }, Fit::Within,
       kMessageRowWidth},
      {"another band's log half written",
       [] { return units::msgCp437(kBandLogNote, "1296", "juni23.log", screenText(kBandLogHalfWritten)); },
       Fit::Within, kMessageRowWidth},
      {"station poll not understood",
       [] { return units::msgCp437(kPollNotUnderstood, "TARVIK_STATION_POLL", "zehn", 60); }, Fit::Within,
       kMessageRowWidth},
      {"antenna turning",
       [] { return screenText(kAntennaLabel) + "359\xF8" + screenText(kAntennaTarget) + "359\xF8"; },
       Fit::Within, kPanelRow},
      {"antenna off", [] { return screenText(kAntennaLabel) + screenText(kAntennaOff); }, Fit::Within,
       kPanelRow},
      {"the last hour", [] { return screenText(kLastHourLabel) + lastHourFigures(999, 99999); }, Fit::Within,
       kPanelRow},
      {"F2", [] { return "F2" + screenText(kKeyTakeLocator); }, Fit::Within, kPanelRow},
      {"F7", [] { return "F7" + screenText(kKeyTurnAntenna); }, Fit::Within, kPanelRow},
      {"QSY after a band's mark",
       [] { return units::utf8ToCp437("»1296  √ JO62QM  ") + screenText(kAskQsy); }, Fit::Within, kPanelRow},
      {"the station's total in the band column", text(kStationTotal), Fit::AsWide},
  };
  return cases;
}

TEST(LoggerMessagesTest, EveryEnglishFormTextFitsItsField) {
  for (const FitCase& c : fitCases()) {
    SCOPED_TRACE(c.what);
    const std::string german = c.text();
    std::string english;
    {
      test_support::EnglishMessages inEnglish;
      english = c.text();
    }
    switch (c.fit) {
      case Fit::Label:
        EXPECT_EQ(english.size(), german.size()) << english;
        EXPECT_TRUE(english.starts_with("    ") && english.ends_with(":")) << english;
        break;
      case Fit::AsWide:
        EXPECT_EQ(english.size(), german.size()) << "\"" << english << "\" for \"" << german << "\"";
        break;
      case Fit::Within:
        EXPECT_LE(german.size(), c.width) << german;
        EXPECT_LE(english.size(), c.width) << english;
        break;
    }
  }
}

// A one-key question offers the letter that answers it yes: J in German, Y in
// English, in the bracket where the default is the capital one.
TEST(LoggerMessagesTest, TheQuestionsOfferTheLetterThatAnswersYes) {
  for (bool english : {false, true}) {
    SCOPED_TRACE(english ? "English" : "German");
    std::optional<test_support::EnglishMessages> inEnglish;
    if (english) inEnglish.emplace();
    const std::string yes = units::tr(kYesLetter);
    ASSERT_EQ(yes.size(), 1u);
    ASSERT_TRUE(yes[0] >= 'A' && yes[0] <= 'Z') << yes;
    const std::string lower(1, static_cast<char>(yes[0] - 'A' + 'a'));
    EXPECT_NE(screenText(kAskPrinter).find("(" + lower + "/N)"), std::string::npos)
        << screenText(kAskPrinter);
    EXPECT_NE(screenText(kAskUniversalTime).find("(" + yes + "/n)"), std::string::npos);
    EXPECT_NE(units::msgCp437(kAskLowerCount, 3).find("(" + lower + "/N)"), std::string::npos);
  }
}

// The legend in English stands in the bottom row, the version at its end.
TEST(LoggerMessagesTest, TheEnglishLegendStaysInTheBottomRow) {
  test_support::EnglishMessages inEnglish;
  units::HeadlessBackend backend;
  units::Console con{backend};
  con.setWindow(kLegendWindow);
  drawKeyLegend(con);
  const std::string bottom = con.rowText(units::kRows);
  EXPECT_NE(bottom.find(screenText(kLegendQuit) + "   Tarvik V3.3"), std::string::npos) << bottom;
  EXPECT_EQ(con.rowText(units::kRows - 1), std::string(units::kColumns, ' ')) << "the legend wrapped";
}

}  // namespace
}  // namespace logger
