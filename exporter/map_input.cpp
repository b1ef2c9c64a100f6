#include "exporter/map_input.h"

#include "exporter/messages.h"

namespace exporter {
namespace {

std::string dayText(const DateTime& t) {
  return units::msg(kDay, zeroPadded(t.day, 2), zeroPadded(t.month, 2), zeroPadded(t.year, 4));
}

// The distance where both locators give it, else the points, as the check
// and the EDI file give the longest contact.
}  // namespace

std::string mapDateText(const ExportLog& log) {
  // Both ends are needed; with either one missing there is no date.
  if (!log.earliest || !log.latest) return {};
  std::string text = dayText(*log.earliest);
  std::string lastDay = dayText(*log.latest);
  // Compares the written days, so contacts at different times of one day give a single date.
  return lastDay == text ? text : text + " - " + lastDay;
}

MapInput mapInputOf(const ExportLog& log, const std::string& contestName) {
  MapInput input;
  input.ownCall = log.station.ownCall;
  input.ownLocator = log.station.ownLocator;
  input.scoringGroup = log.station.group;
  input.contestName = contestName;
  input.date = mapDateText(log);
  input.contactCount = log.validCount;
  input.points = log.validPoints;
  input.bigSquareCount = log.squareCount;
  input.countryCount = log.countryCount;
  if (log.longest)
    input.longest = {log.longest->serial, log.longest->call, log.longest->wwl, log.longest->km, false};
  input.countries = log.countryNames;
  input.contacts.reserve(log.places.size());
  for (const ContactPlace& p : log.places) input.contacts.push_back({p.serial, p.call, p.wwl, p.km, false});
  input.contactsLeftOut = log.placesLeftOut;
  input.workedSquares.reserve(log.squares.size());
  for (const WorkedSquareCount& s : log.squares) input.workedSquares.push_back({s.name, s.contacts});
  return input;
}

}  // namespace exporter
