#include "tests/support/rotctld_daemon.h"

#include <cstdlib>
#include <string>

namespace test_support {

std::optional<double> RotctldDaemon::heading() const {
  std::optional<std::string> text = client({"p"});
  if (!text) return std::nullopt;
  // The azimuth is the first line that is a number (hamlib may trace before it).
  std::size_t at = 0;
  while (at < text->size()) {
    std::size_t end = text->find('\n', at);
    if (end == std::string::npos) end = text->size();
    const std::string line = text->substr(at, end - at);
    char* rest = nullptr;
    const double value = std::strtod(line.c_str(), &rest);
    if (!line.empty() && rest != line.c_str() && *rest == '\0') return value;
    at = end + 1;
  }
  return std::nullopt;
}

}  // namespace test_support
