// A contest's rules in one table: how a contact's points are computed, the
// bonuses and multipliers of big squares and countries, and what makes a
// contact invalid; the claim those rules make of a log's totals. Every
// program that scores, counts or claims takes its rule from here: the logger's
// score and a resume's recount (the logger rule), the exporter's claim (the
// rule of the contest). The evaluator sums the log's points column as it
// stands. Distance (km) and points are two values under every rule.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "contest/locator.h"

namespace contest {

// How a contact's points follow from the two locators.
enum class PointsFormula : std::uint8_t {
  // The logger's: km on a sphere of 6368 km, rounded half up; 1 point within
  // the own subsquare.
  Logger,
  // The Region 1 robots': km by the spherical formula at 111.2 km a degree
  // between the subsquares' centres, truncated, and 1 point more.
  Region1,
};

struct ContestRules {
  std::string_view name;         // as --rules and the contest file name it
  std::string_view description;  // for --help: its message (contest/messages.h), looked up where shown
  PointsFormula formula = PointsFormula::Logger;
  long squareBonus = 0;           // points for each new big square
  long countryBonus = 0;          // points for each new country
  bool squareMultiplier = false;  // the contact points times the big squares
  bool countryMultiplier = false;
};

// The rule sets a contest can name; the first is the logger's.
extern const std::span<const ContestRules> kRuleSets;
inline constexpr std::string_view kLoggerRulesName = "logger";
inline constexpr std::string_view kRegion1RulesName = "r1";

// The rule set of that name; none for a name not in the table.
std::optional<ContestRules> rulesNamed(std::string_view name);
const ContestRules& loggerRules();

// Under every rule a contact needs the partner's six-character locator: one
// of four characters (the big square alone) or none is invalid.
bool isValidLocator(std::string_view locator);

// A contact's distance and points from the own and the partner's position.
struct ContactReach {
  long km = 0;
  long points = 0;
};
ContactReach reachBetween(const ContestRules& rules, const Position& own, const Position& partner);

// The claim of a log's valid contacts under the rules: the sum of their
// points times the multipliers that apply, plus the bonuses.
struct Claim {
  std::int64_t contactPoints = 0;
  long squares = 0, countries = 0;
  std::int64_t squareBonusPoints = 0, countryBonusPoints = 0;
  std::int64_t total = 0;
};
Claim claimOf(const ContestRules& rules, std::int64_t contactPoints, long squares, long countries);

// A record counts in the logger's score when it is not a duplicate, holds
// points and a valid locator.
bool countsAsContact(std::string_view record);

// The contacts that count and the sum of their points, by the logger's rule.
struct ClaimedTotals {
  long contacts = 0;
  std::int64_t points = 0;
};

// Adds the record when it counts.
void addToTotals(ClaimedTotals& totals, std::string_view record);

}  // namespace contest
