#include "logger/locator.h"

#include "contest/log_record.h"
#include "logger/entry_form.h"

namespace logger {

std::string pointsTextFor(int points) {
  return contest::alignInColumn(std::to_string(points), contest::kRecord.points);
}

void computeDistance(units::Console& con, LoggerState& st) {
  Position own{st.ownLongitude, st.ownLatitude};
  Position partner{st.currentQso.longitude, st.currentQso.latitude};
  int points = pointsBetween(own, partner);
  st.currentQso.points = static_cast<std::int16_t>(points);
  con.moveCursor(kValueColumn, kDistanceRow);
  con.write(std::string(18, ' '));
  con.moveCursor(kValueColumn, kDistanceRow);
  con.write(std::to_string(points));
  st.currentQso.pointsText = pointsTextFor(points);
}

}  // namespace logger
