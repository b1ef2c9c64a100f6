// A log's lines read on one thread and handed a block at a time to the
// threads that make a pass's records of them, every block to each of them in
// the order read. The thread that reads keeps the pass's file operations in
// their order; the others only compute. A few blocks are out at a time: the
// reading waits for the slowest of its readers.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace exporter {

// Lines one after the other, and where each ends. Each block on cache
// lines of its own: the reading fills one while the others are read.
struct alignas(64) LineBlock {
  std::string text;
  std::vector<std::size_t> ends;
  std::size_t number = 0;     // the block's place among the blocks, from 0
  std::size_t firstLine = 0;  // its first line's place in the log, from 0

  std::size_t size() const { return ends.size(); }
  std::string_view line(std::size_t i) const {
    const std::size_t start = i == 0 ? 0 : ends[i - 1];
    return std::string_view(text).substr(start, ends[i] - start);
  }
  void clear() {
    text.clear();
    ends.clear();
  }
  void add(std::string_view line) {
    text += line;
    ends.push_back(text.size());
  }
};

class LineFeed {
 public:
  static constexpr std::size_t kBlocks = 4;  // out at a time

  explicit LineFeed(unsigned readers);
  LineFeed(const LineFeed&) = delete;
  LineFeed& operator=(const LineFeed&) = delete;

  // The thread that reads: the next block to fill (as it was left), once
  // every reader has given back the block that was there; then handed out.
  LineBlock& blockToFill();
  void handOut();
  // After the last block: each reader's next() then gives nullptr.
  void end();
  // No more blocks, not even those handed out: for a pass given up.
  void stop();

  // Reader `reader` (from 0): its next block, the one before given back;
  // waits for it; nullptr after the last, or once the reader is dismissed.
  const LineBlock* next(unsigned reader);
  // The reader gets no more blocks (it still holds the one it has).
  void dismiss(unsigned reader);
  // A reader done with its last block: the reading no longer waits for it.
  void leave(unsigned reader);

 private:
  bool free() const;  // the next block to fill is given back by every reader

  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<LineBlock, kBlocks> blocks_;
  std::uint64_t handedOut_ = 0;
  std::vector<std::uint64_t> given_;  // by reader: how many blocks it has taken (the last one it holds)
  std::vector<bool> left_, dismissed_;
  bool ended_ = false, stopped_ = false;
};

}  // namespace exporter
