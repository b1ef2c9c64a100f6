// The tests' reading of an ADIF file by the independent npm reader
// (adif-parser-ts in tests/exporter/adif_reader, installed from its lock file
// by scripts/fetch-npm-lock): its JSON output taken apart into flat records.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace exporter::testing {

using Record = std::map<std::string, std::string>;

// The reader prints {"header":{...},"records":[{...},...]} of flat string
// values; the tests' own values hold no quote or backslash, so a pattern
// takes the objects apart.
inline std::vector<Record> objectsOf(const std::string& json, std::string* header) {
  std::vector<Record> records;
  std::regex object(R"(\{("[a-z_]+":"[^"]*"(,"[a-z_]+":"[^"]*")*)?\})");
  std::regex pair(R"x("([a-z_]+)":"([^"]*)")x");
  bool first = true;
  for (auto o = std::sregex_iterator(json.begin(), json.end(), object); o != std::sregex_iterator(); ++o) {
    std::string body = o->str();
    Record r;
    for (auto p = std::sregex_iterator(body.begin(), body.end(), pair); p != std::sregex_iterator(); ++p) {
      r[(*p)[1]] = (*p)[2];
    }
    if (first && header != nullptr) {
      *header = body;
      first = false;
      continue;
    }
    first = false;
    records.push_back(r);
  }
  return records;
}

inline std::string readWithAdifParser(const std::filesystem::path& file) {
  std::string reader = TARVIK_SOURCE_DIR "/tests/exporter/adif_reader";
  if (!std::filesystem::exists(reader + "/node_modules/adif-parser-ts")) {
    ADD_FAILURE() << "adif-parser-ts is not installed: run scripts/install-deps";
    return {};
  }
  std::string command = "node '" + reader + "/read-adif.js' '" + file.string() + "'";
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return out;
}

}  // namespace exporter::testing
