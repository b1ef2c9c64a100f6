// The console on a real terminal: raw mode, the alternate screen, the renderer's
// bytes out and the key decoder's keys in. This is the only place that talks
// to the terminal. Invariant: while a TerminalBackend exists (and the program
// is not stopped by SIGTSTP) the terminal is in raw mode on the alternate
// screen with autowrap off; its destruction (on every way out, exceptions
// included) puts the terminal back as it was found, as a stop does until the
// program goes on.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "units/console/console.h"
#include "units/console/key_decoder.h"
#include "units/console/terminal_caps.h"
#include "units/console/terminal_renderer.h"

namespace units {

class TerminalBackend : public ConsoleBackend {
 public:
  // Takes over the terminal of standard input and output. Throws FatalError
  // when either of them is not a terminal or the terminal cannot be set up.
  static std::unique_ptr<TerminalBackend> open();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // One write() of the changed cells; nothing when nothing changed.
  void present(const Screen& screen) override;
  // Throws ProgramExit{128 + signal} after SIGTERM, SIGHUP or SIGINT.
  void waitForKeys(int timeoutMs, std::deque<Key>& keys) override;
  LocalTime now() override;
  void sleepMs(int ms) override;
  // The bell goes out at once, ahead of cells drawn but not yet presented.
  void bell() override { writeAll("\a"); }
  // What the terminal holds unread, read without waiting; nothing once it has
  // gone.
  void takeTypedKeys(std::deque<Key>& keys) override;

  const TerminalCaps& caps() const { return caps_; }
  // The Linux console's bell sounding at `hz` until the next call, 0 silences
  // it (linuxBellTone); only where caps().linuxConsole. Called from the
  // tones' thread: its bytes never fall into the middle of a screen's.
  void bellTone(int hz);

 private:
  struct Saved;  // the terminal's settings and signal actions as found
  using Clock = std::chrono::steady_clock;

  TerminalBackend(std::unique_ptr<Saved> saved, const TerminalCaps& caps);
  void enter();
  bool setRawMode();
  std::string enterBytes(bool askCursorColour) const;
  bool setsCursorColour() const;
  std::string leaveBytes() const;
  void restore() noexcept;
  void stop();
  void resume();
  void checkSignals();
  void readSize();
  bool readInput(std::deque<Key>& keys);
  void passTime(std::deque<Key>& keys);
  void take(const std::vector<Key>& decoded, std::deque<Key>& keys);
  void probe();
  void takeProbeAnswers(std::string_view bytes, std::deque<Key>& keys);
  int msSinceDecoderCall() const;
  void writeAll(std::string_view bytes);

  std::unique_ptr<Saved> saved_;
  std::mutex writing_;  // one writeAll at a time
  TerminalCaps caps_;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  Clock::time_point decoderCall_ = Clock::now();
  Screen last_;
  bool haveScreen_ = false;
  std::deque<Key> early_;     // keys read while none was waited for (the probe, a pause)
  std::string cursorStyle_;   // DECSCUSR of the style found; empty: unknown
  std::string cursorColour_;  // OSC 12 of the colour found; empty: unknown
  bool probePending_ = false;
  Clock::time_point probeUntil_;
};

}  // namespace units
