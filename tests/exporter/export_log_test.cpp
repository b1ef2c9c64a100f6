// The export log's parts: the split of a record and its reports, and the
// locator shape.
#include "exporter/export_log.h"
#include "exporter/modes.h"

#include <gtest/gtest.h>

#include "contest/contest_files.h"
#include "tests/support/record.h"
#include "units/text/cp437.h"

namespace exporter {
namespace {

// A report split into `rst` and `number`; none where `rst` is nullptr.
void expectSplit(const std::optional<SplitReport>& split, const char* rst, long number, const char* text) {
  // Rows without a split end here: their number is never compared, so the 0 they carry in the
  // tables is a filler.
  if (rst == nullptr) {
    EXPECT_FALSE(split.has_value()) << text;
    return;
  }
  // A failed ASSERT leaves this helper but not the calling test, so the loop goes on with its next
  // row; without it the lines below would dereference an empty optional.
  ASSERT_TRUE(split.has_value()) << text;
  EXPECT_EQ(split->rst, rst) << text;
  EXPECT_EQ(split->number, number) << text;
}

// The serial number due at that place in the log settles where the digits part: "591001" is 59 and
// 1001 when 1001 is due, but 591 and 1 when 1 is due. With 7 due neither reading fits, and the
// three-digit report is taken.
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

// No expected number helps here, so six digits can be open: "599102" is 599 and 102 or 59 and
// 9102, and is marked eitherWay. "590123" is not open, as 590 would end in a zero; it gives 59 and
// 123.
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
    if (split) {
      EXPECT_EQ(split->eitherWay, c.eitherWay) << c.text;
    }
  }
}

// Where the received text allows two splits, the sent report's shape
// decides; a split of the other shape than the sent report is marked.
TEST(ReceivedReportTest, TheSentReportsShapeDecides) {
  const struct {
    const char* text;
    std::size_t sent;  // RS 2, RST 3
    const char* rst;
    long number;
    bool otherShape;
  } cases[] = {
      {"591207", 2, "59", 1207, false},  // phone from serial 1000 on
      {"591207", 3, "591", 207, false},  // the same digits after a sent RST
      {"592044", 2, "59", 2044, false},  {"599044", 3, "599", 44, false},
      {"599044", 2, "59", 9044, false},   // the sent shape decides, also here
      {"59012", 3, "59", 12, true},       // only RS fits: modes mixed
      {"5991044", 2, "599", 1044, true},  // only RST fits
      {"59012", 2, "59", 12, false},     {"5991044", 3, "599", 1044, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " after a sent report of " + std::to_string(c.sent) + " digits");
    std::optional<SplitReport> split = splitReceivedReport(c.text, c.sent);
    expectSplit(split, c.rst, c.number, c.text);
    if (split) {
      EXPECT_FALSE(split->eitherWay);
      EXPECT_EQ(split->otherShape, c.otherShape);
    }
  }
}

// The EDI mode code from the rig's mode where the record has it, else from
// the two reports' shapes: RS is phone, RST CW; the code 3 and 4 for a
// contact of mixed modes; --mode for what shapes cannot tell.
TEST(ModeTest, TheCodeFollowsTheRigElseBothReports) {
  const struct {
    const char* sent;
    const char* received;
    std::optional<ModeCode> given;
    ModeCode code;
    const char* rigMode = nullptr;  // the rig's columns with this mode; none: without them
  } cases[] = {
      {"59001", "59012", std::nullopt, ModeCode::Ssb},
      {"599001", "5991044", std::nullopt, ModeCode::Cw},
      {"59001", "5991044", std::nullopt, ModeCode::SsbCw},
      {"599001", "59012", std::nullopt, ModeCode::CwSsb},
      {"59001", "5x", std::nullopt, ModeCode::Ssb},  // the received unreadable: the sent tells
      {"", "", std::nullopt, ModeCode::None},
      {"59001", "59012", ModeCode::Fm, ModeCode::Fm},
      {"59001", "59012", std::nullopt, ModeCode::Fm, "FM"},        // FM, whatever the reports say
      {"599001", "599012", ModeCode::Ssb, ModeCode::Cw, "CW"},     // the rig before the option
      {"59001", "5991044", std::nullopt, ModeCode::Ssb, "LSB"},    // the rig tells the mode sent
      {"59001", "59012", std::nullopt, ModeCode::None, "PKTUSB"},  // no EDI code for packet
      {"599001", "599012", std::nullopt, ModeCode::Cw, "DSTAR"},   // a mode the columns do not keep
  };
  for (const auto& c : cases) {
    const std::string line =
        test_support::record({.date = "15.06.2024",
                              .time = "14:05",
                              .call = "DL0GTH",
                              .sent = c.sent,
                              .received = c.received,
                              .locator = "JO50WS",
                              .points = "220",
                              .rig = c.rigMode ? contest::rigText(144300, c.rigMode) : ""});
    EXPECT_EQ(modeOf(splitExportRecord(line, 1), c.given), c.code)
        << c.sent << " " << c.received << " " << (c.rigMode ? c.rigMode : "");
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
  ExportRecord r = splitExportRecord(line, 5);
  EXPECT_EQ(r.call, "DL0GTH");
  EXPECT_EQ(r.locator, "JO50WS");
  EXPECT_EQ(r.points, 220);
  EXPECT_TRUE(r.duplicate);
  // Locator, points and both reports are there, yet a record with the duplicate mark does not
  // count as valid.
  EXPECT_FALSE(r.valid());
  ASSERT_TRUE(r.at && r.sentReport && r.receivedReport);
  EXPECT_EQ(*r.at, (DateTime{2024, 6, 15, 14, 5}));
  EXPECT_EQ(r.sentReport->rst, "599");
  EXPECT_EQ(r.receivedReport->number, 102);
}

// The offset is subtracted from the logged time: 01:00 on 1 March 2024 less 2 hours is 23:00 on 29
// February, a leap day, and an offset of -1 turns 23:10 on 31 December into 00:10 of the next
// year.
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
  // One fault each: a day past the month's end, 29 February outside a leap year, missing leading
  // zeros, letters.
  for (const char* bad : {"32.01.2024", "29.02.2023", "1.1.2024", "xx.01.2024"}) {
    EXPECT_FALSE(splitExportRecord(test_support::record({.date = bad, .call = "DL1ABC"}), 1).at) << bad;
  }
  EXPECT_FALSE(splitExportRecord(test_support::record({.time = "24:00", .call = "DL1ABC"}), 1).at);
}

// The calendar against the standard library's: which days are real (every
// day of the months of common, leap and century years), and where a local
// time lands in UT for every offset an option takes, across days, months
// and years.
TEST(ExportRecordTest, TheCalendarIsTheStandardLibrarysCalendar) {
  using namespace std::chrono;
  auto text = [](int n, int width) {
    std::string digits = std::to_string(n);
    return std::string(static_cast<std::size_t>(width) - digits.size(), '0') + digits;
  };
  for (int y : {1900, 2000, 2023, 2024, 2100}) {
    for (unsigned m = 1; m <= 12; ++m) {
      for (unsigned d = 0; d <= 32; ++d) {
        const std::string date =
            text(static_cast<int>(d), 2) + "." + text(static_cast<int>(m), 2) + "." + text(y, 4);
        const ExportRecord r =
            splitExportRecord(test_support::record({.date = date, .time = "23:30", .call = "DL1ABC"}), 1);
        const bool real = year_month_day{year{y}, month{m}, day{d}}.ok();
        EXPECT_EQ(r.at.has_value(), real) << date;
        EXPECT_EQ(r.noSuchDay, !real) << date;
      }
    }
  }
  const char* const dates[] = {"01.01.2025", "31.12.2024", "01.03.2024", "29.02.2024", "01.03.2023",
                               "28.02.2100", "01.03.2000", "31.10.2024", "01.01.0001", "31.12.9999"};
  for (const char* date : dates) {
    for (const char* time : {"00:00", "00:30", "12:45", "23:59"}) {
      for (int offset = -24; offset <= 24; offset += 1) {
        const ExportRecord r = splitExportRecord(
            test_support::record({.date = date, .time = time, .call = "DL1ABC"}), 1, offset);
        ASSERT_TRUE(r.at.has_value()) << date;
        const std::string_view d = date, t = time;
        auto number = [](std::string_view digits) { return std::stoi(std::string(digits)); };
        const sys_days local =
            year_month_day{year{number(d.substr(6))}, month{static_cast<unsigned>(number(d.substr(3, 2)))},
                           day{static_cast<unsigned>(number(d.substr(0, 2)))}};
        const sys_time<minutes> ut =
            local + hours{number(t.substr(0, 2))} + minutes{number(t.substr(3))} - hours{offset};
        const sys_days utDay = floor<days>(ut);
        const year_month_day ymd{utDay};
        const minutes inDay = ut - utDay;
        const DateTime expected{static_cast<int>(ymd.year()),
                                static_cast<int>(static_cast<unsigned>(ymd.month())),
                                static_cast<int>(static_cast<unsigned>(ymd.day())),
                                static_cast<int>(inDay.count() / 60), static_cast<int>(inDay.count() % 60)};
        EXPECT_EQ(*r.at, expected) << date << " " << time << " " << offset;
      }
    }
  }
}

// A field is its columns without the blanks before and after it, however
// long the field and however many blanks stand behind it; blanks inside it
// stay.
TEST(ExportRecordTest, FieldsAreTheirColumnsWithoutOuterBlanks) {
  for (const std::string call : {"", "D", "DL1AB", "DL1ABCD", "DL1ABCDE", "HB9/DL1ABCDEFG",
                                 "HB9/DL1ABCDEFGHI", "DL1ABC DL", " DL1ABC", "  DL1 AB  C  "}) {
    const std::string line = test_support::record(
        {.date = "15.06.2024", .time = "14:01", .call = call, .sent = "59001", .locator = "JO62QM"});
    std::string trimmed = call.substr(0, 17);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(0, 1);
    const ExportRecord r = splitExportRecord(line, 1);
    EXPECT_EQ(r.call, trimmed) << "»" << call << "«";
    EXPECT_EQ(r.sent, "59001") << call;
    EXPECT_EQ(r.locator, "JO62QM") << call;
  }
}

// The rig's columns behind the duplicate mark's are no mark: a record is
// marked by its mark alone, with or without them.
TEST(ExportRecordTest, TheDuplicateMarkWithAndWithoutTheRigsColumns) {
  for (bool duplicate : {false, true}) {
    for (const std::string& rig :
         {std::string(), contest::rigText(144300, "USB"), contest::rigText(1296150, "")}) {
      const std::string line = test_support::record(
          {.call = "DL1ABC", .locator = "JO62QM", .points = "17", .duplicate = duplicate, .rig = rig});
      const ExportRecord r = splitExportRecord(line, 1);
      EXPECT_EQ(r.marked, duplicate) << line;
      EXPECT_EQ(r.points, 17) << line;
      EXPECT_EQ(r.locator, "JO62QM") << line;
    }
  }
}

TEST(ExportRecordTest, AShortLineHasEmptyFields) {
  // Columns past the end of the line read as empty, and points and sent report become empty
  // optionals, not zeros.
  ExportRecord r = splitExportRecord("15.06.2024  14:01   DL1ABC", 1);
  EXPECT_EQ(r.call, "DL1ABC");
  EXPECT_TRUE(r.sent.empty() && r.received.empty() && r.locator.empty());
  EXPECT_FALSE(r.points.has_value());
  EXPECT_FALSE(r.sentReport.has_value());
  EXPECT_TRUE(splitExportRecord("", 1).call.empty());
}

}  // namespace
}  // namespace exporter
