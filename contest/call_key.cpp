#include "contest/call_key.h"

#include <algorithm>

namespace contest {
namespace {

// Whether position `pos` (from 1; positions below 1 mean 1) holds a slash.
bool slashAt(std::string_view text, long pos) {
  pos = std::max(pos, 1L);
  return static_cast<std::size_t>(pos) <= text.size() && text[static_cast<std::size_t>(pos - 1)] == '/';
}

}  // namespace

std::size_t callKeyLength(std::string_view call) {
  auto n = static_cast<long>(call.size());
  for (long back : {1L, 2L}) {
    if (slashAt(call, n - back)) return static_cast<std::size_t>(std::max(n - back, 1L) - 1);
  }
  return call.size();
}

}  // namespace contest
