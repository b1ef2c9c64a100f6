#include "contest/scoring.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#include "contest/log_record.h"
#include "contest/messages.h"

namespace contest {
namespace {

constexpr ContestRules kRuleTable[] = {
    {kLoggerRulesName, kLoggerRulesDescription, PointsFormula::Logger},
    {kRegion1RulesName, kRegion1RulesDescription, PointsFormula::Region1},
};

constexpr double kRegion1KmPerDegree = 111.2;

// The central angle between two positions in radians (spherical law of
// cosines, the cosine held within its range).
double centralAngle(const Position& own, const Position& partner) {
  double x =
      std::cos(own.longitude - partner.longitude) * std::cos(own.latitude) * std::cos(partner.latitude) +
      std::sin(own.latitude) * std::sin(partner.latitude);
  return std::acos(std::clamp(x, -1.0, 1.0));
}

}  // namespace

const std::span<const ContestRules> kRuleSets{kRuleTable};

std::optional<ContestRules> rulesNamed(std::string_view name) {
  const auto* found = std::find_if(std::begin(kRuleTable), std::end(kRuleTable),
                                   [name](const ContestRules& r) { return r.name == name; });
  if (found == std::end(kRuleTable)) return std::nullopt;
  return *found;
}

const ContestRules& loggerRules() { return kRuleTable[0]; }

bool isValidLocator(std::string_view locator) { return isLocatorShape(locator); }

ContactReach reachBetween(const ContestRules& rules, const Position& own, const Position& partner) {
  switch (rules.formula) {
    case PointsFormula::Logger: {
      const long km = own.longitude == partner.longitude && own.latitude == partner.latitude
                          ? 0
                          : wholeKm(distanceKm(own, partner));
      return {km, static_cast<long>(pointsBetween(own, partner))};
    }
    case PointsFormula::Region1: {
      const auto km =
          static_cast<long>(centralAngle(own, partner) * 180.0 / std::numbers::pi * kRegion1KmPerDegree);
      return {km, km + 1};
    }
  }
  return {};
}

Claim claimOf(const ContestRules& rules, std::int64_t contactPoints, long squares, long countries) {
  Claim c{contactPoints, squares, countries, squares * rules.squareBonus, countries * rules.countryBonus, 0};
  std::int64_t multiplied = contactPoints;
  if (rules.squareMultiplier) multiplied *= squares;
  if (rules.countryMultiplier) multiplied *= countries;
  c.total = multiplied + c.squareBonusPoints + c.countryBonusPoints;
  return c;
}

bool countsAsContact(std::string_view record) {
  const LogLineFields fields = splitLogLine(record);
  return !isDuplicateRecord(record) && linePoints(fields).has_value() && isValidLocator(fields.locator);
}

void addToTotals(ClaimedTotals& totals, std::string_view record) {
  if (!countsAsContact(record)) return;
  ++totals.contacts;
  // countsAsContact has just found points in this same record, so the optional holds a value.
  totals.points += *recordPoints(record);
}

}  // namespace contest
