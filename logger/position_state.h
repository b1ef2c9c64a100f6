// What the operating position keeps beside the contact: the rotator, the
// history of earlier contests, the call file, the calls offered, the
// figures at a glance and the station's other bands (logger/position.h draws them).
#pragma once

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "contest/bands.h"
#include "logger/call_history.h"
#include "logger/call_list.h"
#include "logger/station_state.h"
#include "units/rig/rig.h"
#include "units/rotator/rotator.h"

namespace logger {

struct PositionState {
  std::unique_ptr<units::Rotator> rotator;  // TARVIK_ROTATOR; none when unset
  units::RotatorView shownRotator;
  bool rotatorStopShown = false;  // "Rotor abgeschaltet" is in the message row

  std::unique_ptr<units::Rig> rig;  // TARVIK_RIG; none when unset (logger/rig_form.h)
  units::RigView shownRig;
  bool rigStopShown = false;  // "Rig abgeschaltet" is in the message row
  std::string
      rigBandWarning;  // while the rig is outside the contest's band: the message row's warning (CP437)
  std::optional<contest::Band> fileBand;        // the contest file's band
  std::optional<contest::Band> firstRigBand;    // else the band of the first contact logged with a rig
  long rigBandLookedUpTo = 0;                   // log entries looked at for it
  std::optional<contest::Band> rigBandChecked;  // the band rigBandWarning was made for

  CallList callFile;                                  // MASTER.SCP or TARVIK_CALLS
  std::future<std::optional<CallList>> callFileRead;  // while it is read in the background; none: unreadable
  std::string callFilePath;                           // the call file found; empty: none
  CallHistory history;
  std::future<HistoryBuild> historyBuild;  // while it is read in the background
  bool historyFound = false;               // there are earlier contests

  std::string earlierFor;  // the call the earlier locator was looked up for
  std::optional<EarlierLocator> earlier;
  std::vector<std::string> offers;  // the calls offered for the typed item
  std::string offeredFor;

  std::unordered_set<std::string> worked;  // calls of this contest's log, blanks removed
  long workedUpTo = 0;                     // log entries taken into `worked` and the longest
  long longestKm = 0;                      // of the longest contact, from its locator
  std::string longestCall, longestLocator;
  std::string glanceTime;  // the clock text the figures were drawn at

  bool takeLocatorRequested = false;  // F2
  // The contact's locator came from the history (F2), not from the operator.
  bool locatorFromHistory = false;
  // F2 met a typed locator that differs: the earlier locator and the typed
  // one it asked about; a second F2 on the same two replaces it.
  std::string replaceAsked;
  bool turnRequested = false;  // F7

  StationBands station;  // the other bands of the station, when the contest has them
};

}  // namespace logger
