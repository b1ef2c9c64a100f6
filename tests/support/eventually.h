// Waiting for what another thread or process brings about: looked at every
// 20 ms up to a generous limit, so that a loaded machine only takes longer.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace test_support {

// Whether `done` came true within `limit`.
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(8)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

}  // namespace test_support
