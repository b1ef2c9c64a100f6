// The record's columns: the table against the layout as written out, the
// padding and joining of fields, and the pieces a reader cuts from a line with
// the points they hold.
#include "contest/log_record.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "tests/support/record.h"

namespace contest {
namespace {

// A record with every field filled, as the contest-file tests build it.
std::string filledRecord(const std::string& call, const std::string& points, bool duplicate = false) {
  // The fields not named here take the helper's defaults, and the first layout test spells those
  // out as 59001, 59012 and JO62QM. Points are passed as text, so a case can also hold "-", "1 2"
  // or nothing.
  return test_support::record(
      {.date = "12.06.2024", .time = "14:05", .call = call, .points = points, .duplicate = duplicate});
}

// A record as the evaluator's tests build it.
std::string evaluatorRecord(const std::string& call, const std::string& locator, int points,
                            bool duplicate = false) {
  return test_support::record({.date = "15.06.2024",
                               .time = "14:05",
                               .call = call,
                               .received = "59011",
                               .locator = locator,
                               .points = std::to_string(points),
                               .duplicate = duplicate});
}

TEST(RecordLayoutTest, TheTableGivesTheColumnsOfTheLog) {
  // Written out by hand once, here, against the table.
  EXPECT_EQ(filledRecord("DL1ABC", "250"),
            "12.06.2024  14:05   DL1ABC           59001   59012   JO62QM     250");
  // Points are right-aligned: 12345 begins two places before 250 does, yet both end at column 67.
  // The duplicate mark adds three blanks and a star, which puts the star at column 71.
  EXPECT_EQ(filledRecord("DL1ABC/P", "12345", true),
            "12.06.2024  14:05   DL1ABC/P         59001   59012   JO62QM   12345   *");
  // Pieces count columns from 1 and include their last one. The date takes 12 columns and the time
  // 8, so the call begins at 21, and its 17 columns end at 37.
  EXPECT_EQ(kCallPiece.first, 21u);
  EXPECT_EQ(kCallPiece.last(), 37u);
  EXPECT_EQ(kLocatorPiece.first, 54u);
  EXPECT_EQ(kLocatorPiece.last(), 59u);
  // The piece is wider than the five-digit points column, which is 63 to 67. It also takes two
  // blanks before it and one behind, but ends before the star at 71.
  EXPECT_EQ(kPointsPiece.first, 61u);
  EXPECT_EQ(kPointsPiece.last(), 68u);
}

TEST(RecordLayoutTest, PadsAFieldToItsColumnAndKeepsALongerOne) {
  EXPECT_EQ(padToColumn("59", kRecord.sent), "59      ");
  EXPECT_EQ(padToColumn("", kRecord.time), "        ");
  // A field longer than its column comes back whole, here 20 letters for 17 columns. Cutting is
  // left to the joining, which looks only at the length of the record.
  EXPECT_EQ(padToColumn(std::string(20, 'A'), kRecord.call), std::string(20, 'A'));
  EXPECT_EQ(alignInColumn("7", kRecord.points), "    7");
  EXPECT_EQ(alignInColumn("123456", kRecord.points), "123456");
}

TEST(RecordLayoutTest, JoinsFieldsAsTheyStandAndCutsAt80) {
  // Filled fields are joined without padding, so the caller has to pad them first. Empty fields
  // behind the last filled one add nothing.
  EXPECT_EQ(joinRecord({.date = "a", .time = "b", .call = "c"}), "abc");
  // An empty field before a filled one keeps its width as blanks.
  EXPECT_EQ(joinRecord({.date = "a", .call = "b", .pointsText = "c"}),
            "a" + std::string(kRecord.time.width, ' ') + "b" +
                std::string(kRecord.sent.width + kRecord.received.width + kRecord.locator.width, ' ') + "c");
  // The mark follows the last filled field directly; the empty fields between are not filled up
  // with blanks for it.
  EXPECT_EQ(joinRecord({.date = "a", .duplicate = true}), "a   *");
  const std::string long77(77, 'x');
  // 77 characters leave room for three more, so "12345" is cut to "123".
  EXPECT_EQ(joinRecord({.date = long77, .time = "12345"}), long77 + "123");
  // The mark is cut as well: a record of 78 keeps two of its blanks.
  EXPECT_EQ(joinRecord({.date = std::string(78, 'x'), .duplicate = true}), std::string(78, 'x') + "  ");
  EXPECT_EQ(joinRecord({.date = std::string(90, 'x'), .duplicate = true}), std::string(80, 'x'));
}

TEST(ContestRecordTest, RecordHelpersReadColumnsAsTheEvaluatorDoes) {
  // The widths add up to 12 + 8 + 17 + 8 + 8 + 9 + 5 = 67, and the mark adds 4.
  ASSERT_EQ(filledRecord("DL1ABC", "250").size(), 67u);
  ASSERT_EQ(filledRecord("DL1ABC", "250", true).size(), 71u);
  // An empty optional means that the columns hold no number, which differs from a record with 0
  // points.
  struct Case {
    std::string record;
    bool duplicate;
    std::optional<long> points;
  };
  const Case cases[] = {
      {filledRecord("DL1ABC", "250"), false, 250},
      {filledRecord("DL1ABC", "12345", true), true, 12345},
      {filledRecord("DL1ABC", "1 2"), false, 12},  // every blank goes, also inside
      {filledRecord("DL1ABC", "-"), false, std::nullopt},
      {filledRecord("DL1ABC", "", false), false, std::nullopt},
      {"12.06.2024  14:05   DL1ABC", false, std::nullopt},
      {"", false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isDuplicateRecord(c.record), c.duplicate) << c.record;
    EXPECT_EQ(recordPoints(c.record), c.points) << c.record;
  }
}

TEST(SplitLogLine, CutsTheColumnsOfARecord) {
  struct Case {
    const char* what;
    std::string line;
    std::string call, locator, pointsText;
  };
  const std::string normal = evaluatorRecord("DL1ABC", "JO62QM", 274);
  // In the case cut at column 68, the text behind the 60 letters puts 1, 2, 3 and 4 at columns 62,
  // 64, 66 and 68. The 5 at column 69 is outside the piece, so "1234" remains once the blanks are
  // gone. A line that ends early gives shortened or empty pieces.
  const Case cases[] = {
      {"normal record", normal, "DL1ABC           ", "JO62QM", "274"},
      {"duplicate mark ignored", evaluatorRecord("DK2XY", "JN58TD", 7, true), "DK2XY            ", "JN58TD",
       "7"},
      {"empty line", "", "", "", ""},
      {"ends inside the call", normal.substr(0, 25), "DL1AB", "", ""},
      {"record without locator or points", normal.substr(0, 53), "DL1ABC           ", "", ""},
      {"ends inside the locator", normal.substr(0, 56), "DL1ABC           ", "JO6", ""},
      {"points cut at column 68", std::string(60, 'x') + " 1 2 3 45678", std::string(17, 'x'), "xxxxxx",
       "1234"},
      {"beyond 80 characters nothing is read", std::string(80, ' ') + "JO62QM 999", std::string(17, ' '),
       "      ", ""},
  };
  for (const Case& c : cases) {
    LogLineFields f = splitLogLine(c.line);
    EXPECT_EQ(f.call, c.call) << c.what;
    EXPECT_EQ(f.locator, c.locator) << c.what;
    EXPECT_EQ(pointsText(f), c.pointsText) << c.what;
    // The number read straight from the piece must equal the one converted from its text,
    // including no value for lines without points.
    EXPECT_EQ(linePoints(f), pointsValue(c.pointsText)) << c.what;
  }
}

// A duplicate logged before every field had a value ends where its last
// filled field ends, and its mark stands there: the mark is in no piece, and
// each piece holds what the same record without the mark holds.
TEST(SplitLogLine, TheDuplicateMarkIsInNoPieceWhereverTheRecordEnds) {
  using test_support::recordWithEmptyFields;
  const test_support::RecordValues full{.call = "DK2XY", .locator = "JN58TD", .points = "412"};
  struct Case {
    const char* what;
    test_support::RecordValues values;
  };
  const Case cases[] = {
      {"every field", full},
      {"no points", {.call = "DK2XY", .locator = "JN58TD"}},
      {"no locator or points", {.call = "DK2XY", .locator = ""}},
      {"only the call", {.call = "DK2XY", .sent = "", .received = "", .locator = ""}},
      {"no call either", {.sent = "", .received = "", .locator = ""}},
      {"no call, but the rest", {.locator = "JN58TD", .points = "412"}},
  };
  for (const Case& c : cases) {
    test_support::RecordValues marked = c.values;
    marked.duplicate = true;
    const std::string plain = recordWithEmptyFields(c.values), duplicate = recordWithEmptyFields(marked);
    ASSERT_TRUE(isDuplicateRecord(duplicate) && !isDuplicateRecord(plain)) << c.what;
    const LogLineFields want = splitLogLine(plain), got = splitLogLine(duplicate);
    EXPECT_EQ(got.call, want.call) << c.what;
    EXPECT_EQ(got.locator, want.locator) << c.what;
    EXPECT_EQ(pointsText(got), pointsText(want)) << c.what;
    EXPECT_EQ(linePoints(got), linePoints(want)) << c.what;
    for (std::string_view piece : {got.call, got.locator, got.points})
      EXPECT_EQ(piece.find('*'), std::string_view::npos) << c.what << ": '" << piece << "'";
  }
  // What the pieces hold, read off the columns once.
  const std::string early = recordWithEmptyFields({.call = "DK2XY", .locator = "", .duplicate = true});
  const LogLineFields f = splitLogLine(early);
  EXPECT_EQ(f.call, "DK2XY            ");
  EXPECT_EQ(f.locator, "");
  EXPECT_EQ(linePoints(f), std::nullopt);
  EXPECT_EQ(recordPoints(recordWithEmptyFields({.call = "DK2XY", .points = "412", .duplicate = true})), 412);
}

// The points read in one word agree with the rule on the piece without its
// blanks, wherever the digits stand and whatever else the piece holds.
TEST(PiecePoints, AgreesWithTheRuleOnThePieceWithoutBlanks) {
  // The characters / and : stand directly before 0 and behind 9 in ASCII, so they catch a digit
  // test that is off by one. Signs and $ must still follow the general rule.
  const char* pieces[] = {
      "     274", "  274   ", "274     ", "       7",     "7       ",
      "12345678", "00000000", "   0    ", "  99999 ",     "  274",
      "  7",      "7",        "",         "        ",     "  1 2   ",
      " +12    ", "  -5    ", "  $1F   ", " 12a    ",     "  /9    ",
      "  :9    ", "  9/    ", "  9:    ", "  \x80\x31  ", "\x00\x31      ",
      "  00042 ", "  *     ", "    7  *",
  };
  for (std::string_view piece : pieces) {
    // Blanks between digits go too, so "  1 2   " is compared as "12".
    std::string text;
    for (char c : piece) {
      if (c != ' ') text += c;
    }
    EXPECT_EQ(piecePoints(piece), pointsValue(text)) << "'" << piece << "'";
  }
  // Fixed values, because the loop only compares two functions and would not notice both being
  // wrong in the same way.
  EXPECT_EQ(piecePoints("12345678"), 12345678);
  EXPECT_EQ(piecePoints("  00042 "), 42);
  EXPECT_EQ(piecePoints("        "), std::nullopt);
}

TEST(SerialTextTest, ThreeDigitsBelowOneThousandAllDigitsFromThere) {
  // Three digits are a minimum width, so 1000 keeps all four. A negative number gets no zeros: -1
  // stays "-1".
  const std::pair<long, const char*> cases[] = {{0, "000"},     {1, "001"},     {7, "007"},   {10, "010"},
                                                {42, "042"},    {100, "100"},   {999, "999"}, {1000, "1000"},
                                                {1234, "1234"}, {5000, "5000"}, {-1, "-1"}};
  for (const auto& [number, text] : cases) EXPECT_EQ(serialText(number), text) << number;
}

TEST(PointsValue, ConvertsSignedDecimalAndHexadecimal) {
  struct Case {
    const char* text;
    std::optional<long> value;
  };
  // A sign may stand before the $, so "-$10" is -16. The whole text has to be a number: "7*" gives
  // no value rather than 7. The range ends at 2147483647 even where long is wider, and one more
  // gives no value instead of wrapping.
  const Case cases[] = {
      {"274", 274},
      {"+12", 12},
      {"-5", -5},
      {"0", 0},
      {"$1F", 31},
      {"-$10", -16},
      {"40000", 40000},
      {"2147483647", 2147483647L},
      {"", std::nullopt},
      {"12a", std::nullopt},
      {"$", std::nullopt},
      {"-", std::nullopt},
      {"*", std::nullopt},
      {"7*", std::nullopt},
      {"2147483648", std::nullopt},
      {"$G", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pointsValue(c.text), c.value) << c.text;
}

// The rig's columns stand behind every column the readers take: a record
// with them reads as the same record without them, a duplicate stays one
// although the record no longer ends in the mark, and the stamp reads back.
TEST(RigColumns, BehindTheMarkAndReadBack) {
  const struct {
    const char* what;
    test_support::RecordValues values;
    bool emptyFields;
  } cases[] = {
      {"a contact", {.call = "DL1ABC", .points = "502"}, false},
      {"a duplicate", {.call = "DL1ABC", .points = "502", .duplicate = true}, false},
      {"a duplicate before any locator", {.call = "DL1ABC", .locator = "", .duplicate = true}, true},
      {"only a call", {.call = "OK1KPA", .sent = "", .received = "", .locator = ""}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::RecordValues with = c.values;
    with.rig = rigText(144300, "USB");
    const std::string plain =
        c.emptyFields ? test_support::recordWithEmptyFields(c.values) : test_support::record(c.values);
    const std::string stamped =
        c.emptyFields ? test_support::recordWithEmptyFields(with) : test_support::record(with);
    EXPECT_EQ(stamped.size(), kRecord.rig.last());
    EXPECT_LE(stamped.size(), kRecord.maxLength);
    EXPECT_EQ(isDuplicateRecord(stamped), c.values.duplicate);
    // The same pieces, but for blanks where a short record ended.
    const auto trimmed = [](std::string_view piece) {
      while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
      return piece;
    };
    const LogLineFields a = splitLogLine(plain), b = splitLogLine(stamped);
    EXPECT_EQ(trimmed(a.call), trimmed(b.call));
    EXPECT_EQ(trimmed(a.locator), trimmed(b.locator));
    EXPECT_EQ(pointsText(a), pointsText(b));
    EXPECT_EQ(recordPoints(plain), recordPoints(stamped));
    const std::optional<RigStamp> stamp = recordRig(stamped);
    ASSERT_TRUE(stamp.has_value());
    EXPECT_EQ(stamp->kHz, 144300);
    ASSERT_NE(stamp->mode, nullptr);
    EXPECT_EQ(stamp->mode->adif, "SSB");
    EXPECT_FALSE(recordRig(plain).has_value());
  }
}

TEST(RigColumns, TheTextOfFrequenciesAndModes) {
  const struct {
    long kHz;
    const char* mode;
    const char* text;
  } cases[] = {
      {144300, "USB", "  144300S"},
      {432200, "CW", "  432200C"},
      {10368100, "FM", "10368100F"},
      {1296200, "PKTUSB", " 1296200D"},
      {50200, "XYZ", "   50200 "},  // a mode not in the table
      {100000000, "USB", ""},       // no room
      {0, "USB", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(rigText(c.kHz, c.mode), c.text) << c.kHz << " " << c.mode;
  // Columns that are no stamp: none.
  const std::string base = test_support::record({.call = "DL1ABC", .points = "502"});
  for (const char* tail : {"    1443xxS", "           ", "    ", "           0S"})
    EXPECT_FALSE(recordRig(base + tail).has_value()) << tail;
}

}  // namespace
}  // namespace contest
