#include "contest/station_file.h"

#include <limits>
#include <vector>

#include "contest/messages.h"
#include "contest/number_rule.h"
#include "units/files/file_io.h"
#include "units/text/messages.h"

namespace contest {
namespace {

// Line `number` (from 1) cut to `length`; a missing line is empty. A CR the
// cut leaves at the end goes too: written back, it would be read as part of
// the line end.
std::string lineOf(const std::vector<std::string>& lines, std::size_t number, std::size_t length) {
  if (number > lines.size()) return std::string();
  std::string line = lines[number - 1].substr(0, length);
  while (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

StationData textsOf(const std::vector<std::string>& lines, const StationTextLengths& lengths) {
  StationData sd;
  sd.ownLocator = lineOf(lines, 1, lengths.ownLocator);
  sd.ownCall = lineOf(lines, 6, lengths.ownCall);
  sd.group = lineOf(lines, 7, lengths.group);
  return sd;
}

}  // namespace

std::string stationFileText(std::string_view counter, std::string_view score, const StationData& sd) {
  std::string text;
  for (std::string_view line :
       {std::string_view(sd.ownLocator), counter, score, std::string_view(" "), std::string_view(" "),
        std::string_view(sd.ownCall), std::string_view(sd.group)}) {
    text.append(line).append("\r\n");
  }
  return text;
}

StationData readStationTexts(const std::string& path, const StationTextLengths& lengths) {
  return textsOf(units::readLines(path), lengths);
}

StationData loadStationFile(const std::string& path) {
  std::vector<std::string> lines = units::readLines(path);
  StationData sd = textsOf(lines, kLoggerTextLengths);
  NumberConversion count = convertNumber(lineOf(lines, 2, std::string::npos));
  // A count no table can hold is refused rather than read as 0, which would
  // take in every record of the log once more and count its points twice.
  if (count.value < std::numeric_limits<std::int16_t>::min() ||
      count.value > std::numeric_limits<std::int16_t>::max()) {
    throw countError(path, count.value, kMaxLogEntries);
  }
  sd.entryCounter = static_cast<std::int16_t>(count.value);
  NumberConversion score = convertNumber(lineOf(lines, 3, std::string::npos));
  // A score no contest can reach (a hand edit) would wrap past 32 bits at a
  // later commit; it is refused like an impossible count.
  if (score.value < -kMaxScore || score.value > kMaxScore) {
    throw units::FatalError(units::msgCp437(kStationScoreTooLarge, path, score.value, kMaxScore));
  }
  sd.score = static_cast<std::int32_t>(score.value);
  sd.numbersRead = count.errorPosition == 0 && score.errorPosition == 0;
  return sd;
}

void writeStationFile(const std::string& path, const StationData& stationData) {
  units::replaceFileAtomically(path, stationFileText(std::to_string(stationData.entryCounter),
                                                     std::to_string(stationData.score), stationData));
}

units::FatalError countError(const std::string& path, long count, int capacity) {
  if (count < 0) return units::FatalError(units::msgCp437(kStationCountInvalid, path, count));
  return units::FatalError(units::msgCp437(kStationCountTooLarge, path, count, capacity));
}

units::FatalError logCountError(const std::string& logFile, long count, int capacity) {
  if (count < 0) return units::FatalError(units::msgCp437(kLogStationCountInvalid, logFile, count));
  return units::FatalError(units::msgCp437(kLogStationCountTooLarge, logFile, count, capacity));
}

}  // namespace contest
