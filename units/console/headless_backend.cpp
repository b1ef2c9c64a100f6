#include "units/console/headless_backend.h"

#include "units/text/fatal_error.h"

namespace units {

void HeadlessBackend::pushKeys(const std::vector<Key>& keys) {
  for (const Key& k : keys) pushKey(k);
}

void HeadlessBackend::pushText(std::string_view cp437) {
  for (char c : cp437) pushKey(Key::plain(static_cast<std::uint8_t>(c)));
}

void HeadlessBackend::present(const Screen&) { ++presents_; }

void HeadlessBackend::throwAtEnd() const {
  if (!script_.empty() && std::holds_alternative<End>(script_.front()))
    throw ProgramExit{std::get<End>(script_.front()).status};
}

void HeadlessBackend::sleepMs(int ms) {
  throwAtEnd();
  pausedMs_ += ms;
}

void HeadlessBackend::takeTypedKeys(std::deque<Key>& keys) {
  while (!script_.empty() && std::holds_alternative<End>(script_.front())) script_.pop_front();
  for (; !script_.empty() && std::holds_alternative<Key>(script_.front()); script_.pop_front())
    keys.push_back(std::get<Key>(script_.front()));
}

void HeadlessBackend::waitForKeys(int timeoutMs, std::deque<Key>& keys) {
  // Clock changes ahead of the next key take effect while the program waits.
  while (!script_.empty() && std::holds_alternative<LocalTime>(script_.front())) {
    time_ = std::get<LocalTime>(script_.front());
    script_.pop_front();
    if (timeoutMs >= 0) return;  // one idle pass sees the new time
  }
  throwAtEnd();
  if (!script_.empty()) {
    keys.push_back(std::get<Key>(script_.front()));
    script_.pop_front();
    idleLeft_ = idlePolls_;
    return;
  }
  if (timeoutMs < 0 || --idleLeft_ < 0) throw ScriptExhausted();
}

}  // namespace units
