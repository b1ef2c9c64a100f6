// The feed of a pass's lines: every block to each reader in the order read,
// a block held never filled again, and readers dismissed or stopped.
#include "exporter/line_feed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace exporter {
namespace {

std::string lineOf(int block, int line) {
  return "block " + std::to_string(block) + " line " + std::to_string(line);
}

// Blocks of 1 to 5 lines, handed out by a thread of their own.
std::thread feedBlocks(LineFeed& feed, int blocks) {
  return std::thread([&feed, blocks] {
    for (int b = 0; b < blocks; ++b) {
      LineBlock& block = feed.blockToFill();
      block.clear();
      for (int l = 0; l <= b % 5; ++l) block.add(lineOf(b, l));
      feed.handOut();
    }
    feed.end();
  });
}

std::vector<std::string> allLines(LineFeed& feed, unsigned reader) {
  std::vector<std::string> lines;
  while (const LineBlock* block = feed.next(reader)) {
    for (std::size_t i = 0; i < block->size(); ++i) lines.emplace_back(block->line(i));
  }
  return lines;
}

TEST(LineFeedTest, EveryReaderGetsEveryLineInTheOrderRead) {
  constexpr int kBlocks = 40;
  std::vector<std::string> expected;
  for (int b = 0; b < kBlocks; ++b) {
    for (int l = 0; l <= b % 5; ++l) expected.push_back(lineOf(b, l));
  }
  LineFeed feed(2);
  std::thread reading = feedBlocks(feed, kBlocks);
  std::vector<std::string> second;
  std::thread other([&] { second = allLines(feed, 1); });
  const std::vector<std::string> first = allLines(feed, 0);
  other.join();
  reading.join();
  EXPECT_EQ(first, expected);
  EXPECT_EQ(second, expected);
}

TEST(LineFeedTest, ABlockHeldIsNeverFilledAgain) {
  constexpr int kBlocks = 3 * static_cast<int>(LineFeed::kBlocks);
  LineFeed feed(2);
  std::thread reading = feedBlocks(feed, kBlocks);
  std::thread fast([&] { allLines(feed, 1); });
  // The slow reader holds each block while the reading and the fast reader
  // could run on; what it holds stays as it was read.
  int block = 0;
  while (const LineBlock* held = feed.next(0)) {
    const std::string before(held->line(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(held->line(0), before);
    EXPECT_EQ(before, lineOf(block, 0));
    ++block;
  }
  fast.join();
  reading.join();
  EXPECT_EQ(block, kBlocks);
}

TEST(LineFeedTest, ADismissedReaderGetsNoMoreAndOneThatLeftIsNotWaitedFor) {
  LineFeed feed(2);
  LineBlock& block = feed.blockToFill();
  block.clear();
  block.add("first");
  feed.handOut();
  ASSERT_NE(feed.next(1), nullptr);
  feed.dismiss(1);
  feed.leave(1);
  // Reader 1 is gone: the reading fills on as far as reader 0 lets it.
  std::thread reading = feedBlocks(feed, 10);
  const std::vector<std::string> lines = allLines(feed, 0);
  reading.join();
  EXPECT_EQ(lines.front(), "first");
  EXPECT_EQ(lines.size(), 1u + 1 + 2 + 3 + 4 + 5 + 1 + 2 + 3 + 4 + 5);
  EXPECT_EQ(feed.next(1), nullptr);
}

TEST(LineFeedTest, AStoppedFeedGivesNothingMore) {
  LineFeed feed(1);
  for (int b = 0; b < 2; ++b) {
    LineBlock& block = feed.blockToFill();
    block.clear();
    block.add(lineOf(b, 0));
    feed.handOut();
  }
  feed.stop();
  EXPECT_EQ(feed.next(0), nullptr);
}

}  // namespace
}  // namespace exporter
