// A test's messages in English: the environment asks for English and the
// build's catalogue is taken until the object goes; then the environment is
// as before and the messages are German again.
#pragma once

#include <stdlib.h>

#include <array>
#include <clocale>
#include <optional>
#include <string>

#include "units/text/messages.h"

namespace test_support {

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
