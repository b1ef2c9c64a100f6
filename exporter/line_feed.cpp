#include "exporter/line_feed.h"

namespace exporter {

LineFeed::LineFeed(unsigned readers)
    : given_(readers, 0), left_(readers, false), dismissed_(readers, false) {}

bool LineFeed::free() const {
  // A reader that has taken block n may still read it; blocks before it are
  // given back.
  for (std::size_t reader = 0; reader < given_.size(); ++reader) {
    if (!left_[reader] && given_[reader] + kBlocks <= handedOut_ + 1) return false;
  }
  return true;
}

LineBlock& LineFeed::blockToFill() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return free(); });
  return blocks_[handedOut_ % kBlocks];
}

void LineFeed::handOut() {
  {
    std::lock_guard lock(mutex_);
    ++handedOut_;
  }
  changed_.notify_all();
}

void LineFeed::end() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

void LineFeed::stop() {
  {
    std::lock_guard lock(mutex_);
    ended_ = stopped_ = true;
  }
  changed_.notify_all();
}

const LineBlock* LineFeed::next(unsigned reader) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return given_[reader] < handedOut_ || ended_ || dismissed_[reader]; });
  if (stopped_ || dismissed_[reader] || given_[reader] >= handedOut_) return nullptr;
  // Taking it gives back the block before.
  const LineBlock* block = &blocks_[given_[reader]++ % kBlocks];
  lock.unlock();
  changed_.notify_all();
  return block;
}

void LineFeed::dismiss(unsigned reader) {
  {
    std::lock_guard lock(mutex_);
    dismissed_[reader] = true;
  }
  changed_.notify_all();
}

void LineFeed::leave(unsigned reader) {
  {
    std::lock_guard lock(mutex_);
    left_[reader] = true;
  }
  changed_.notify_all();
}

}  // namespace exporter
