#include "logger/locator.h"

#include "contest/scoring.h"
#include "logger/entry_form.h"

namespace logger {

void computeDistance(units::Console& con, LoggerState& st) {
  contest::Position own{st.ownLongitude, st.ownLatitude};
  contest::Position partner{st.currentQso.longitude, st.currentQso.latitude};
  // The form shows the points, which the logger's rule makes the km.
  const auto points = static_cast<int>(contest::reachBetween(contest::loggerRules(), own, partner).points);
  st.currentQso.points = static_cast<std::int16_t>(points);
  con.moveCursor(kValueColumn, kDistanceRow);
  con.write(std::string(18, ' '));
  con.moveCursor(kValueColumn, kDistanceRow);
  con.write(std::to_string(points));
  st.currentQso.pointsText = contest::pointsTextFor(points);
  st.currentQso.bearing = contest::bearingDegrees(own, partner);
  con.moveCursor(kValueColumn, kBearingRow);
  con.write(std::string(18, ' '));
  con.moveCursor(kValueColumn, kBearingRow);
  if (st.currentQso.bearing) con.write(bearingText(*st.currentQso.bearing));
}

std::string bearingText(int degrees) { return std::to_string(degrees) + '\xF8'; }  // the degree sign

}  // namespace logger
