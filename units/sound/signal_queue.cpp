#include "units/sound/signal_queue.h"

#include <algorithm>
#include <utility>

namespace units {

std::chrono::milliseconds signalLength(std::span<const ToneStep> signal) {
  std::chrono::milliseconds length{0};
  for (const ToneStep& step : signal) length += std::chrono::milliseconds(std::max(step.ms, 0));
  return length;
}

Placement SignalSchedule::place(ToneTime now, std::chrono::milliseconds length) {
  const ToneTime start = first_ ? std::max(now, end_) : std::max(now, end_ + kSignalGap);
  const Placement placed{start, start - end_};
  end_ = start + length;
  first_ = false;
  return placed;
}

SignalQueue::SignalQueue(std::function<ToneTime()> clock, AtClose atClose,
                         std::function<void(const Signal&)> perform)
    : clock_(std::move(clock)),
      atClose_(atClose),
      perform_(std::move(perform)),
      schedule_(clock_()),
      thread_([this] { run(); }) {}

void SignalQueue::push(std::span<const ToneStep> signal) {
  {
    std::lock_guard lock(mutex_);
    if (closing_) return;
    signals_.push_back({schedule_.place(clock_(), signalLength(signal)), {signal.begin(), signal.end()}});
  }
  changed_.notify_all();
}

bool SignalQueue::waitUntilDone(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [this] { return signals_.empty() && !busy_; });
}

bool SignalQueue::waitUntil(ToneTime t) {
  std::unique_lock lock(mutex_);
  return !changed_.wait_until(lock, t, [this] { return cutting(); });
}

void SignalQueue::close() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SignalQueue::run() {
  bool broken = false;
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return closing_ || !signals_.empty(); });
    if (signals_.empty() || cutting()) break;
    const Signal signal = std::move(signals_.front());
    signals_.pop_front();
    busy_ = true;
    lock.unlock();
    try {
      if (!broken) perform_(signal);
    } catch (...) {
      broken = true;  // silence from now on
    }
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
  signals_.clear();
  changed_.notify_all();
}

}  // namespace units
