// The tests' own reader of an EDI file of the REG1TEST definition, written
// from the definition and not from our writer: the section lines, the header
// lines as Key=value, the QSO records as their semicolon-separated fields, and
// every fault of form it meets (a line without CR LF, a byte outside 7-bit
// ASCII, a record that has not 15 fields, a field longer than allowed, counts
// that do not match).
#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

struct EdiFile {
  std::vector<std::pair<std::string, std::string>> header;  // in file order
  std::vector<std::string> remarks;                         // the lines under [Remarks]
  std::vector<std::vector<std::string>> records;
  std::size_t declaredRecords = 0;  // N of [QSORecords;N]
  std::string endLine;
  std::vector<std::string> faults;

  std::string value(std::string_view key) const {
    for (const auto& [k, v] : header) {
      if (k == key) return v;
    }
    return "<missing>";
  }
};

inline std::vector<std::string> splitAt(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find(separator, start);
    parts.emplace_back(
        text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// Field limits of a QSO record: 0 Date YYMMDD, 1 Time HHMM, 2 Call 3-14,
// 3 Mode 1 digit, 4 Sent-RST 2-3, 5 Sent number 3-4, 6 Received-RST 2-3,
// 7 Received number 3-4, 8 Received exchange up to 6, 9 WWL 4 or 6,
// 10 points up to 6 digits, 11-13 one N or empty, 14 one D or empty.
inline void checkRecordFields(const std::vector<std::string>& f, std::size_t line,
                              std::vector<std::string>& faults) {
  auto fault = [&](const std::string& what) {
    faults.push_back("line " + std::to_string(line) + ": " + what);
  };
  if (f.size() != 15) {
    fault("record has " + std::to_string(f.size()) + " fields");
    return;
  }
  auto digits = [](const std::string& s) {
    for (char c : s) {
      if (c < '0' || c > '9') return false;
    }
    return true;
  };
  auto length = [&](std::size_t i, std::size_t lo, std::size_t hi, bool optional) {
    if (optional && f[i].empty()) return;
    if (f[i].size() < lo || f[i].size() > hi)
      fault("field " + std::to_string(i + 1) + " »" + f[i] + "« length");
  };
  length(0, 6, 6, false);
  length(1, 4, 4, false);
  length(2, 3, 14, false);
  length(3, 1, 1, false);
  length(4, 2, 3, true);
  length(5, 3, 4, true);
  length(6, 2, 3, true);
  length(7, 3, 4, true);
  length(8, 0, 6, true);
  length(9, 4, 6, true);
  if (!f[9].empty() && f[9].size() == 5) fault("WWL of 5 characters");
  length(10, 1, 6, true);
  for (std::size_t i : {0u, 1u, 3u, 4u, 5u, 6u, 7u, 10u}) {
    if (!digits(f[i])) fault("field " + std::to_string(i + 1) + " »" + f[i] + "« not digits");
  }
  for (std::size_t i : {11u, 12u, 13u}) {
    if (!f[i].empty() && f[i] != "N") fault("field " + std::to_string(i + 1) + " »" + f[i] + "«");
  }
  if (!f[14].empty() && f[14] != "D") fault("field 15 »" + f[14] + "«");
}

inline EdiFile readEdi(std::string_view text) {
  EdiFile edi;
  for (unsigned char c : text) {
    if (c >= 0x80 || (c < 0x20 && c != '\r' && c != '\n')) {
      edi.faults.push_back("byte " + std::to_string(c) + " outside 7-bit ASCII");
      break;
    }
  }
  if (!text.ends_with("\r\n")) edi.faults.push_back("last line without CR LF");
  std::vector<std::string> lines = splitAt(text, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  enum { Start, Header, Remarks, Records, End } part = Start;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string line = lines[n];
    if (line.empty() || line.back() != '\r') {
      edi.faults.push_back("line " + std::to_string(n + 1) + " without CR LF");
    } else {
      line.pop_back();
    }
    if (part == Start) {
      if (line != "[REG1TEST;1]") edi.faults.push_back("first line »" + line + "«");
      part = Header;
    } else if (line == "[Remarks]" && part == Header) {
      part = Remarks;
    } else if (line.starts_with("[QSORecords;") && line.ends_with("]") && part == Remarks) {
      edi.declaredRecords = std::stoul(line.substr(12, line.size() - 13));
      part = Records;
    } else if (line.starts_with("[END;") && part == Records) {
      edi.endLine = line;
      part = End;
    } else if (part == Header) {
      std::size_t eq = line.find('=');
      if (eq == std::string::npos)
        edi.faults.push_back("header line »" + line + "« without =");
      else
        edi.header.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    } else if (part == Remarks) {
      edi.remarks.push_back(line);
    } else if (part == Records) {
      edi.records.push_back(splitAt(line, ';'));
      checkRecordFields(edi.records.back(), n + 1, edi.faults);
    } else if (part == End) {
      edi.faults.push_back("line after [END]");
    }
  }
  if (part != End) edi.faults.push_back("no [END;...] line");
  if (edi.declaredRecords != edi.records.size())
    edi.faults.push_back("[QSORecords;N] does not count the records");
  return edi;
}

// The points of a contact as the contest scores them, written here from the
// rule and not from the program: the centres of the two subsquares on a
// sphere of 6368 km, the great-circle distance rounded half up, 1 within the
// same subsquare; 0 for a WWL that is not six characters of locator shape.
inline long contestPoints(const std::string& own, const std::string& wwl) {
  auto shaped = [](const std::string& l) {
    return l.size() == 6 && l[0] >= 'A' && l[0] <= 'R' && l[1] >= 'A' && l[1] <= 'R' && l[2] >= '0' &&
           l[2] <= '9' && l[3] >= '0' && l[3] <= '9' && l[4] >= 'A' && l[4] <= 'X' && l[5] >= 'A' &&
           l[5] <= 'X';
  };
  if (!shaped(own) || !shaped(wwl)) return 0;
  if (own == wwl) return 1;
  const double rad = 3.141592654 / 180;
  auto lon = [&](const std::string& l) {
    return ((l[0] - 'A') * 20 + (l[2] - '0') * 2 + (l[4] - 'A' + 0.5) / 12) * rad;
  };
  auto lat = [&](const std::string& l) {
    return ((l[1] - 'A') * 10 + (l[3] - '0') + (l[5] - 'A' + 0.5) / 24) * rad;
  };
  double x = std::cos(lon(own) - lon(wwl)) * std::cos(lat(own) - 90 * rad) * std::cos(lat(wwl) - 90 * rad) +
             std::sin(lat(own) - 90 * rad) * std::sin(lat(wwl) - 90 * rad);
  return std::lround(std::acos(std::fmax(-1.0, std::fmin(1.0, x))) *
                     6368.0);  // half up: the distance is positive
}

// The distance of a contact as the Region 1 robots compute it, written here
// from their rule and not from the program: the centres of the two
// subsquares, the great circle by the haversine formula at 111.2 km a degree,
// truncated to whole km; -1 for a WWL that is not six characters of locator
// shape (four characters, the big square alone, included).
inline long region1Km(const std::string& own, const std::string& wwl) {
  auto shaped = [](const std::string& l) {
    return l.size() == 6 && l[0] >= 'A' && l[0] <= 'R' && l[1] >= 'A' && l[1] <= 'R' && l[2] >= '0' &&
           l[2] <= '9' && l[3] >= '0' && l[3] <= '9' && l[4] >= 'A' && l[4] <= 'X' && l[5] >= 'A' &&
           l[5] <= 'X';
  };
  if (!shaped(own) || !shaped(wwl)) return -1;
  const double pi = std::acos(-1.0), rad = pi / 180;
  auto lon = [&](const std::string& l) {
    return (-180 + (l[0] - 'A') * 20 + (l[2] - '0') * 2 + (l[4] - 'A' + 0.5) / 12) * rad;
  };
  auto lat = [&](const std::string& l) {
    return (-90 + (l[1] - 'A') * 10 + (l[3] - '0') + (l[5] - 'A' + 0.5) / 24) * rad;
  };
  const double dLat = lat(wwl) - lat(own), dLon = lon(wwl) - lon(own);
  const double a = std::pow(std::sin(dLat / 2), 2) +
                   std::cos(lat(own)) * std::cos(lat(wwl)) * std::pow(std::sin(dLon / 2), 2);
  const double degrees = 2 * std::asin(std::sqrt(std::fmin(1.0, a))) / rad;
  return static_cast<long>(degrees * 111.2);
}

// A contact's points by the Region 1 rule: its km and 1 more; 0 without a
// six-character locator.
inline long region1Points(const std::string& own, const std::string& wwl) {
  const long km = region1Km(own, wwl);
  return km < 0 ? 0 : km + 1;
}

// The header keys of the definition, in its order.
inline const std::vector<std::string> kRegOneTestKeys = {
    "TName", "TDate", "PCall", "PWWLo", "PExch", "PAdr1", "PAdr2", "PSect", "PBand",
    "PClub", "RName", "RCall", "RAdr1", "RAdr2", "RPoCo", "RCity", "RCoun", "RPhon",
    "RHBBS", "MOpe1", "MOpe2", "STXEq", "SPowe", "SRXEq", "SAnte", "SAntH", "CQSOs",
    "CQSOP", "CWWLs", "CWWLB", "CExcs", "CExcB", "CDXCs", "CDXCB", "CToSc", "CODXC"};

}  // namespace test_support
