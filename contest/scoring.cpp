/*
 * Tests records one at a time and totals those that count.
 */
#include "contest/scoring.h"

#include "contest/locator.h"
#include "contest/log_record.h"

namespace contest {

bool countsAsContact(std::string_view record) {
  const LogLineFields fields = splitLogLine(record);
  return !isDuplicateRecord(record) && linePoints(fields).has_value() && isLocatorShape(fields.locator);
}

void addToTotals(ClaimedTotals& totals, std::string_view record) {
  if (!countsAsContact(record)) return;
  ++totals.contacts;
  // countsAsContact has just found points in this same record, so the optional holds a value.
  totals.points += *recordPoints(record);
}

}  // namespace contest
