// What counts as a contact, and the totals a log claims: the one rule the
// logger's score, a resume's recount and the exported totals follow. The
// evaluator counts by its own rule (every line whose points convert).
#pragma once

#include <cstdint>
#include <string_view>

namespace contest {

// A record counts as a contact when it is not a duplicate, holds points and
// a locator of locator shape.
bool countsAsContact(std::string_view record);

// The contacts that count and the sum of their points.
struct ClaimedTotals {
  long contacts = 0;
  std::int64_t points = 0;
};

// Adds the record when it counts.
void addToTotals(ClaimedTotals& totals, std::string_view record);

}  // namespace contest
