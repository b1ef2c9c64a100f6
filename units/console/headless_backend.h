// The console backend for tests: keys and clock changes come from a script, the
// buffer is shown nowhere; tests read it from the Console.
#pragma once

#include <deque>
#include <stdexcept>
#include <string_view>
#include <variant>
#include <vector>

#include "units/console/console.h"

namespace units {

// Thrown when a program waits for a key the script does not have.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("headless console: no more keys in the script") {}
};

class HeadlessBackend : public ConsoleBackend {
 public:
  // Appends to the script.
  void pushKey(Key key) { script_.emplace_back(key); }
  void pushKeys(const std::vector<Key>& keys);
  void pushText(std::string_view cp437);  // each byte a plain key; '\r' is Enter
  void pushExtended(std::uint8_t scan) { pushKey(Key::extended(scan)); }
  // The clock changes when the script reaches this point.
  void pushTime(const LocalTime& t) { script_.emplace_back(t); }
  // The program is ended from outside with `status` when the script reaches
  // this point: the wait or pause there throws ProgramExit, and the keys
  // behind it are those typed but not yet taken (takeTypedKeys).
  void pushEnd(int status) { script_.emplace_back(End{status}); }
  void setTime(const LocalTime& t) { time_ = t; }

  // How many idle polls with an empty script are answered before the script
  // counts as exhausted (keeps an idle loop in a test from running forever).
  void setIdlePolls(int polls) { idlePolls_ = idleLeft_ = polls; }

  int presents() const { return presents_; }
  int bells() const { return bells_; }
  long pausedMs() const { return pausedMs_; }
  std::size_t keysLeft() const { return script_.size(); }

  void present(const Screen& screen) override;
  void waitForKeys(int timeoutMs, std::deque<Key>& keys) override;
  LocalTime now() override { return time_; }
  void sleepMs(int ms) override;
  void bell() override { ++bells_; }
  void takeTypedKeys(std::deque<Key>& keys) override;

 private:
  struct End {
    int status;
  };
  void throwAtEnd() const;

  std::deque<std::variant<Key, LocalTime, End>> script_;
  LocalTime time_{2026, 6, 6, 14, 30, 0};
  int idlePolls_ = 1000;
  int idleLeft_ = 1000;
  int presents_ = 0;
  int bells_ = 0;
  long pausedMs_ = 0;
};

}  // namespace units
