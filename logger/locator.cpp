#include "logger/locator.h"

#include "logger/entry_form.h"

namespace logger {

void computeDistance(units::Console& con, LoggerState& st) {
  contest::Position own{st.ownLongitude, st.ownLatitude};
  contest::Position partner{st.currentQso.longitude, st.currentQso.latitude};
  int points = contest::pointsBetween(own, partner);
  st.currentQso.points = static_cast<std::int16_t>(points);
  con.moveCursor(kValueColumn, kDistanceRow);
  con.write(std::string(18, ' '));
  con.moveCursor(kValueColumn, kDistanceRow);
  con.write(std::to_string(points));
  st.currentQso.pointsText = contest::pointsTextFor(points);
}

}  // namespace logger
