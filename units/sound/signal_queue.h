// Signals one after the other on the steady clock. Every output of this unit
// places what it is given with a SignalSchedule, so a signal given while
// another sounds waits for it, and plays it beside the program: on its own
// audio thread (ALSA) or on a SignalQueue's thread (the console's bell, the
// WAV file). Nothing here ever waits on the thread that gives the signals.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "units/console/console.h"
#include "units/sound/square_wave.h"

namespace units {

// The rest between two signals that follow at once; it keeps them apart to
// the ear (the triple beep's own rests are 50 ms).
inline constexpr std::chrono::milliseconds kSignalGap{150};

// The pitch a step sounds at, 0 for silence.
constexpr int stepHz(const ToneStep& step) { return step.hz > 18 ? step.hz : 0; }

std::chrono::milliseconds signalLength(std::span<const ToneStep> signal);

// When a signal begins, and the rest before it since the end of the signal
// before (for the first: since the output started).
struct Placement {
  ToneTime start;
  ToneTime::duration restBefore;
};

class SignalSchedule {
 public:
  explicit SignalSchedule(ToneTime origin) : end_(origin) {}
  // A signal of `length` given at `now` begins then, or kSignalGap after the
  // end of the one before where that is later.
  Placement place(ToneTime now, std::chrono::milliseconds length);

 private:
  ToneTime end_;
  bool first_ = true;
};

// An output of this unit, which can be waited for.
class SignalOutput : public ToneOutput {
 public:
  // Waits until every signal given so far has sounded, at most `limit`;
  // true when they have.
  virtual bool waitUntilSilent(std::chrono::milliseconds limit) = 0;
};

// A thread that hands the signals given to it, in turn, to `perform`, which
// may wait for their times with waitUntil. A `perform` that throws silences
// the queue for good: a failing output is never an error.
class SignalQueue {
 public:
  struct Signal {
    Placement at;
    std::vector<ToneStep> steps;
  };
  // What close() does with a signal that is still to sound: cut it (the
  // speaker falls silent at once) or finish it (a recording is completed).
  enum class AtClose { Cut, Finish };

  SignalQueue(std::function<ToneTime()> clock, AtClose atClose, std::function<void(const Signal&)> perform);
  ~SignalQueue() { close(); }
  SignalQueue(const SignalQueue&) = delete;
  SignalQueue& operator=(const SignalQueue&) = delete;

  // Places the signal on the clock given and returns at once.
  void push(std::span<const ToneStep> signal);
  bool waitUntilDone(std::chrono::milliseconds limit);
  // For `perform`: waits until `t` on the steady clock; false when the queue
  // is being closed with its signals cut.
  bool waitUntil(ToneTime t);
  // Ends the thread as `atClose` says; later pushes are dropped.
  void close();

 private:
  void run();
  bool cutting() const { return closing_ && atClose_ == AtClose::Cut; }

  std::function<ToneTime()> clock_;
  AtClose atClose_;
  std::function<void(const Signal&)> perform_;
  std::mutex mutex_;
  std::condition_variable changed_;
  SignalSchedule schedule_;
  std::deque<Signal> signals_;
  bool closing_ = false;
  bool busy_ = false;   // a signal is with `perform`
  std::thread thread_;  // last: starts once the members above exist
};

}  // namespace units
