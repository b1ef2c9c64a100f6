// The duplicate rule's key of a call: a suffix of a slash and one or two
// characters goes, a longer one and a prefix stay.
#include "contest/call_key.h"

#include <gtest/gtest.h>

namespace contest {
namespace {

TEST(CallKeyTest, RemovesSlashAndOneOrTwoCharacters) {
  const std::pair<const char*, const char*> cases[] = {{"DL1ABC/P", "DL1ABC"},
                                                       {"DL1ABC/MM", "DL1ABC"},
                                                       {"DL1ABC/M", "DL1ABC"},
                                                       {"DL1ABC/QRP", "DL1ABC/QRP"},
                                                       {"F/DL1ABC", "F/DL1ABC"},
                                                       {"DL1ABC", "DL1ABC"},
                                                       {"/P", ""},
                                                       {"/", ""},
                                                       {"A/", "A/"},
                                                       {"", ""},
                                                       {"AB/", "AB/"},
                                                       {"//", ""},
                                                       {"HB9/DJ2AB/P", "HB9/DJ2AB"}};
  for (const auto& [call, key] : cases) EXPECT_EQ(callKey(call), key) << call;
}

}  // namespace
}  // namespace contest
