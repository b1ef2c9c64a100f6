// A test's messages in English: the environment asks for English and the
// build's catalogue is taken until the object goes; then the environment is
// as before and the messages are German again. For a program a test runs:
// the environment of each language, set over the test's own whatever locale
// it runs in.
#pragma once

#include <stdlib.h>

#include <array>
#include <clocale>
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
    for (std::size_t i = 0; i < kVariables.size(); ++i) {
      if (const char* value = ::getenv(kVariables[i])) saved_[i] = value;
      ::unsetenv(kVariables[i]);
    }
    ::setenv("LANG", "en_US.UTF-8", 1);
    units::startMessages(TARVIK_BUILD_LOCALEDIR);
  }
  ~EnglishMessages() {
    ::setenv("LC_ALL", "C", 1);
    units::startMessages(TARVIK_BUILD_LOCALEDIR);
    for (std::size_t i = 0; i < kVariables.size(); ++i) {
      if (saved_[i])
        ::setenv(kVariables[i], saved_[i]->c_str(), 1);
      else
        ::unsetenv(kVariables[i]);
    }
    std::setlocale(LC_MESSAGES, locale_.c_str());
  }
  EnglishMessages(const EnglishMessages&) = delete;
  EnglishMessages& operator=(const EnglishMessages&) = delete;

 private:
  static constexpr std::array<const char*, 4> kVariables = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::string locale_;
  std::array<std::optional<std::string>, 4> saved_;
};

}  // namespace test_support
