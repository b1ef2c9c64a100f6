// The classification of typed items: which field each shape fills, what the
// form shows, and which items are dropped.
#include "logger/classify.h"

#include <gtest/gtest.h>

#include "contest/locator.h"
#include "logger/locator.h"
#include "tests/support/form_fixture.h"
#include "units/text/cp437.h"

namespace logger {
namespace {

class ClassifyTest : public test_support::FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    st.serialText = "007";
    contest::Position own = contest::locatorToPosition("JO62QM");
    st.ownLongitude = own.longitude;
    st.ownLatitude = own.latitude;
  }

  void classify(const std::string& item) {
    st.inputLine = item;
    con.moveCursor(17, 20);
    con.write(item);
    classifyItem(con, st);
  }

  // The value column of a form row, as the operator sees it.
  std::string shown(int formRow, std::size_t width) const {
    return con.rowText(formRow + 1).substr(26, width);
  }
};

struct ItemCase {
  const char* item;
  const char* call;
  const char* sent;
  const char* received;
  const char* locator;
};

class ClassifyTableTest : public ClassifyTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(ClassifyTableTest, StoresTheItemInItsField) {
  const ItemCase& c = GetParam();
  classify(c.item);
  EXPECT_EQ(st.currentQso.call, c.call);
  EXPECT_EQ(st.currentQso.sent, c.sent);
  EXPECT_EQ(st.currentQso.received, c.received);
  EXPECT_EQ(st.currentQso.locator, c.locator);
  // Whatever it was, the input field is blank again and the cursor at its start.
  EXPECT_EQ(con.rowText(21).substr(17, 22), std::string(22, ' '));
  EXPECT_EQ(con.cursorColumn(), 17);
  EXPECT_EQ(con.cursorRow(), 20);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClassifyTableTest,
    ::testing::Values(
        ItemCase{"59", "", "59007   ", "", ""}, ItemCase{"599", "", "599007  ", "", ""},
        ItemCase{"59012", "", "", "59012   ", ""}, ItemCase{"599012", "", "", "599012  ", ""},
        ItemCase{"5991000", "", "", "5991000 ", ""},  // a partner's serial from 1000 on
        ItemCase{"JO62QM", "", "", "", "JO62QM   "}, ItemCase{"IN80AB", "", "", "", "IN80AB   "},
        ItemCase{"L:FN20XR", "", "", "", "FN20XR   "}, ItemCase{"l:FN20XR", "", "", "", "FN20XR   "},
        ItemCase{"DL1ABC", "DL1ABC           ", "", "", ""},
        ItemCase{"DL1ABC/P", "DL1ABC/P         ", "", "", ""},
        ItemCase{"JO1ABC", "", "", "", ""},  // six characters from JO: no locator, and no call
        ItemCase{"C:JO1ABC", "JO1ABC           ", "", "", ""},  // unless marked as a call
        ItemCase{"c:JO1ABC", "JO1ABC           ", "", "", ""},
        ItemCase{"JO62Q", "JO62Q            ", "", "", ""},    // not six: a call
        ItemCase{"L:JO62Q", "JO62Q            ", "", "", ""},  // prefix gone, rest a call
        ItemCase{"C:AB", "AB               ", "", "", ""},
        ItemCase{"OK1ABCDEFGHIJKLMNOPQ", "OK1ABCDEFGHIJKLMN", "", "", ""},  // cut to 17
        ItemCase{"F/DL1ABC", "F/DL1ABC         ", "", "", ""},
        ItemCase{"59A1", "59A1             ", "", "", ""},                    // letters make it a call
        ItemCase{"\x84\x94\x81Z", "\x84\x94\x81Z             ", "", "", ""},  // umlauts count as letters
        // Dropped: nothing changes.
        ItemCase{"", "", "", "", ""}, ItemCase{"1", "", "", "", ""}, ItemCase{"5901", "", "", "", ""},
        ItemCase{"12345678", "", "", "", ""}, ItemCase{"ABC", "", "", "", ""},
        ItemCase{"C:A", "", "", "", ""}, ItemCase{"599+000", "", "", "", ""},  // seven, but not all digits
        ItemCase{"L:59", "", "", "", ""}, ItemCase{"L:", "", "", "", ""},
        ItemCase{"5+9", "", "5+9007  ", "", ""}));  // punctuation is no letter

TEST_F(ClassifyTest, ShowsEachFieldAtItsPlace) {
  classify("DL1ABC");
  classify("59");
  classify("599012");
  classify("JN58TD");
  EXPECT_EQ(shown(7, 17), "DL1ABC           ");
  EXPECT_EQ(shown(12, 7), "59007  ");
  EXPECT_EQ(shown(13, 8), "599012  ");
  EXPECT_EQ(shown(15, 9), "JN58TD   ");
  EXPECT_EQ(shown(16, 4), "502 ");
  EXPECT_EQ(shown(17, 5), "195\xF8 ");  // the beam heading with the degree sign
  EXPECT_EQ(st.currentQso.points, 502);
  EXPECT_EQ(st.currentQso.pointsText, "  502");
  // The sent report stands out in high intensity, the received one not.
  EXPECT_EQ(con.screen().at(27, 13).attr & 0x08, 0x08);
  EXPECT_EQ(con.screen().at(27, 14).attr & 0x08, 0);
}

// Six characters the locator rule takes that are not of locator shape: no
// field changes, no points, and the message row names the wrong place and the
// way to type the item as a call.
TEST_F(ClassifyTest, AnItemTakenAsALocatorButNotOfItsShapeIsRefused) {
  const struct {
    const char* item;
    const char* notice;
  } cases[] = {
      {"L:JN7OAB", "Kein Locator \xAFJN7OAB\xAE: 4. Zeichen muss 0-9 sein. Rufzeichen: C:JN7OAB"},
      {"JO\xEA"
       "2QM",
       "Kein Locator \xAFJO\xEA"
       "2QM\xAE: 3. Zeichen muss 0-9 sein. Rufzeichen: C:JO\xEA"
       "2QM"},
      {"JO1ABC", "Kein Locator \xAFJO1ABC\xAE: 4. Zeichen muss 0-9 sein. Rufzeichen: C:JO1ABC"},
      {"L:SA00AA", "Kein Locator \xAFSA00AA\xAE: 1. Zeichen muss A-R sein. Rufzeichen: C:SA00AA"},
      {"IN80AY", "Kein Locator \xAFIN80AY\xAE: 6. Zeichen muss A-X sein. Rufzeichen: C:IN80AY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    classify("DL1ABC");
    classify("JN58TD");
    const CurrentQso before = st.currentQso;
    const long played = tones.playedMs();
    classify(c.item);
    EXPECT_EQ(st.currentQso.call, before.call);
    EXPECT_EQ(st.currentQso.locator, before.locator);
    EXPECT_EQ(st.currentQso.points, 502);
    EXPECT_EQ(st.currentQso.pointsText, before.pointsText);
    EXPECT_EQ(shown(15, 9), "JN58TD   ");
    EXPECT_EQ(shown(16, 4), "502 ");
    EXPECT_EQ(con.rowText(23).substr(7, 71), c.notice + std::string(71 - std::string(c.notice).size(), ' '));
    EXPECT_EQ(tones.playedMs() - played, 200);  // the sweep
  }
}

// Six characters of locator shape are the locator wherever on the globe it
// lies, in either case; the call typed before stays. C: makes such an item a
// call, L: still forces a locator, and an item of a home field that is not of
// locator shape is refused as before.
TEST_F(ClassifyTest, ALocatorOfAnyFieldIsTakenAndTheCallKept) {
  const struct {
    const char* item;
    const char* call;
    const char* locator;
  } cases[] = {
      {"KO24PR", "LY2ABC           ", "KO24PR   "},
      {"JP40AB", "LY2ABC           ", "JP40AB   "},
      {"IM58KQ", "LY2ABC           ", "IM58KQ   "},
      {"RR99XX", "LY2ABC           ", "RR99XX   "},
      {"AA00AA", "LY2ABC           ", "AA00AA   "},
      {"kO24pR", "LY2ABC           ", "KO24PR   "},
      {"L:FN20XR", "LY2ABC           ", "FN20XR   "},
      {"C:KO24PR", "KO24PR           ", "JO62QN   "},  // a call of locator shape
      {"JN7OAB", "LY2ABC           ", "JO62QN   "},    // refused: no field changes
      {"KO24P", "KO24P            ", "JO62QN   "},     // five characters: a call
      {"SA00AA", "SA00AA           ", "JO62QN   "},    // not of locator shape: a call
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    classify("LY2ABC");
    classify("JO62QN");
    classify(c.item);
    EXPECT_EQ(st.currentQso.call, c.call);
    EXPECT_EQ(st.currentQso.locator, c.locator);
    // The distance is the one to the locator now in the field.
    const contest::Position partner = contest::locatorToPosition(std::string(c.locator).substr(0, 6));
    EXPECT_EQ(st.currentQso.longitude, partner.longitude);
    EXPECT_EQ(st.currentQso.latitude, partner.latitude);
    EXPECT_EQ(shown(15, 6), std::string(c.locator).substr(0, 6));
  }
}

TEST_F(ClassifyTest, TheFirstFarLocatorOfARunSaysHowACallOfThatShapeIsTyped) {
  const std::string farNotice =
      units::utf8ToCp437("»KO24PR« als Locator genommen. Als Rufzeichen eingeben: C:KO24PR");
  auto messageRow = [&] { return con.rowText(23).substr(7, 71); };
  classify("JO62QN");
  classify("L:FN20XR");  // forced by its prefix: nothing to say
  EXPECT_EQ(messageRow(), std::string(71, ' '));
  classify("KO24PR");
  EXPECT_EQ(messageRow(), farNotice + std::string(71 - farNotice.size(), ' '));
  classify("DL1ABC");  // a call leaves a notice about a locator standing
  EXPECT_EQ(messageRow(), farNotice + std::string(71 - farNotice.size(), ' '));
  classify("JP40AB");  // the next locator takes it away, and it is said once a run
  EXPECT_EQ(messageRow(), std::string(71, ' '));
}

// A notice about an item goes once an item of its kind is taken: the right
// locator after a refused one leaves no "Kein Locator" beside its distance.
TEST_F(ClassifyTest, ARefusedLocatorsNoticeGoesWithTheNextLocator) {
  for (bool printerOn : {false, true}) {
    SCOPED_TRACE(printerOn);
    st.printerOn = printerOn;
    classify("JO62QZ");
    ASSERT_EQ(con.rowText(23).substr(7, 14), "Kein Locator \xAF");
    classify("DL1ABC");
    EXPECT_EQ(con.rowText(23).substr(7, 14), "Kein Locator \xAF");
    classify("JO62QN");
    const std::string rest = printerOn ? "Drucker ist eingeschaltet." : "";
    EXPECT_EQ(con.rowText(23).substr(7, 71), rest + std::string(71 - rest.size(), ' '));
  }
}

TEST_F(ClassifyTest, ALaterItemReplacesTheFieldAndItsDisplay) {
  classify("JN58TD");
  classify("JO62QN");
  EXPECT_EQ(st.currentQso.locator, "JO62QN   ");
  EXPECT_EQ(shown(16, 18), "5" + std::string(17, ' '));
  EXPECT_EQ(shown(17, 18), "0\xF8" + std::string(16, ' '));
  // Within the own subsquare there is no heading: the row is blank again.
  classify("JO62QM");
  EXPECT_FALSE(st.currentQso.bearing.has_value());
  EXPECT_EQ(shown(17, 18), std::string(18, ' '));
  classify("599");
  st.serialText = "008";
  classify("57");
  EXPECT_EQ(st.currentQso.sent, "57008   ");
  EXPECT_EQ(shown(12, 7), "57008  ");
}

TEST_F(ClassifyTest, DroppedItemsKeepEveryField) {
  classify("DL1ABC");
  classify("59");
  CurrentQso before = st.currentQso;
  for (const char* item : {"", "1", "ABC", "5901", "12345678"}) classify(item);
  EXPECT_EQ(st.currentQso.call, before.call);
  EXPECT_EQ(st.currentQso.sent, before.sent);
}

}  // namespace
}  // namespace logger
