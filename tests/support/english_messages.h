// The operator's language for a test. In this process: EnglishMessages makes
// every message English from the build's catalogue while it lives, and German
// again after. For a program a test runs: the environment of each language,
// set over the test's own whatever locale it runs in.
#pragma once

#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "units/text/messages.h"

namespace test_support {

// LANG for the language, the variables that would win over it emptied.
inline const std::vector<std::pair<std::string, std::string>> kEnglishEnv = {
    {"LANG", "en_US.UTF-8"}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANGUAGE", ""}};
inline const std::vector<std::pair<std::string, std::string>> kGermanEnv = {
    {"LANG", "C.UTF-8"}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANGUAGE", ""}};

class EnglishMessages {
 public:
  EnglishMessages() : locale_(std::setlocale(LC_MESSAGES, nullptr)) {
    for (const auto& [name, value] : kEnglishEnv) {
      const char* now = std::getenv(name.c_str());
      saved_.emplace_back(name, now != nullptr ? std::optional<std::string>(now) : std::nullopt);
    }
    setAll(kEnglishEnv);
    units::startMessages(TARVIK_BUILD_LOCALEDIR);
  }
  ~EnglishMessages() {
    setAll(kGermanEnv);
    units::startMessages(TARVIK_BUILD_LOCALEDIR);
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    std::setlocale(LC_MESSAGES, locale_.c_str());
  }
  EnglishMessages(const EnglishMessages&) = delete;
  EnglishMessages& operator=(const EnglishMessages&) = delete;

 private:
  static void setAll(const std::vector<std::pair<std::string, std::string>>& env) {
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
  }

  std::string locale_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace test_support
