// The one notice naming the earlier logs left out: it fits the message row,
// names as many as fit with why, and counts the rest.
#include "logger/call_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "units/text/cp437.h"

namespace logger {
namespace {

std::vector<LeftOutLog> logsNamed(std::size_t count, std::size_t nameLength) {
  std::vector<LeftOutLog> logs;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = std::string(1, static_cast<char>('a' + i)) + std::string(nameLength, 'x') + ".log";
    logs.push_back({name, i % 2 == 0 ? SideFileFault::NoStationFile : SideFileFault::Unreadable});
  }
  return logs;
}

TEST(LeftOutNotice, NamesWhatFitsWithWhyAndCountsTheRest) {
  const std::string prefix = units::utf8ToCp437("Frühere Kontests ausgelassen: ");
  EXPECT_EQ(leftOutNotice({}, 71), "");
  EXPECT_EQ(leftOutNotice({{"notizen.log", SideFileFault::NoStationFile}}, 71),
            prefix + "notizen.log (ohne .dat)");
  struct Case {
    std::size_t count, nameLength, width;
  };
  const Case cases[] = {{2, 0, 71},  {2, 3, 71},  {3, 3, 71},   {4, 3, 71},
                        {10, 3, 71}, {40, 8, 71}, {1, 100, 71}, {3, 100, 71}};
  for (const Case& c : cases) {
    const std::vector<LeftOutLog> logs = logsNamed(c.count, c.nameLength);
    const std::string notice = leftOutNotice(logs, c.width);
    SCOPED_TRACE(notice);
    EXPECT_LE(notice.size(), c.width);
    ASSERT_TRUE(notice.starts_with(prefix + logs[0].name.substr(0, 1)));
    // The names shown stand whole with their reason, in order.
    std::size_t shown = 0, at = 0;
    for (; shown < logs.size(); ++shown) {
      const std::string entry = logs[shown].name + " (" + faultText(logs[shown].fault) + ")";
      const std::size_t found = notice.find(entry, at);
      if (found == std::string::npos) break;
      at = found + entry.size();
    }
    if (c.nameLength < 50) {
      EXPECT_GE(shown, 1u);  // one short name always fits
    }
    const std::size_t rest = logs.size() - std::max<std::size_t>(shown, 1);
    if (rest == 0) {
      EXPECT_EQ(notice.find(" und "), std::string::npos);
    } else {
      EXPECT_TRUE(notice.ends_with(" und " + std::to_string(rest) + (rest == 1 ? " weiteres" : " weitere")));
    }
    // A long first name is cut, its reason kept.
    if (shown == 0) {
      EXPECT_NE(notice.find(" (" + faultText(logs[0].fault) + ")"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace logger
