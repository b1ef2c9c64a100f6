// The tones as their WAV output records them: the samples of a recording, its
// runs of tone and of silence, and a FIFO to record into that takes nothing
// until the test reads it, so that whoever writes the samples waits there.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

inline constexpr std::size_t kWavHeaderBytes = 44;
inline constexpr int kWavSamplesPerMs = 48;  // S16 mono at 48 kHz

// The S16 samples after the header, little-endian.
inline std::vector<std::int16_t> wavSamples(std::string_view bytes) {
  std::vector<std::int16_t> samples;
  for (std::size_t at = kWavHeaderBytes; at + 1 < bytes.size(); at += 2) {
    const auto low = static_cast<std::uint8_t>(bytes[at]), high = static_cast<std::uint8_t>(bytes[at + 1]);
    samples.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(high << 8 | low)));
  }
  return samples;
}

// A run of tone (samples not 0) or of silence, with its sign changes.
struct ToneSegment {
  bool tone;
  std::size_t length;
  int crossings;

  double ms() const { return static_cast<double>(length) / kWavSamplesPerMs; }
  // Two sign changes a cycle.
  double hz() const { return crossings * 500.0 / ms(); }
};

inline std::vector<ToneSegment> toneSegments(const std::vector<std::int16_t>& samples) {
  std::vector<ToneSegment> out;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const bool tone = samples[i] != 0;
    if (out.empty() || out.back().tone != tone) {
      out.push_back({tone, 0, 0});
    } else if (tone && (samples[i] > 0) != (samples[i - 1] > 0)) {
      ++out.back().crossings;
    }
    ++out.back().length;
  }
  return out;
}

// Whether the segments from `first` are one triple beep: 700 Hz for 100, 300
// and 100 ms with 50 ms of silence between, each within `slackMs`.
inline testing::AssertionResult isTripleBeep(const std::vector<ToneSegment>& segs, std::size_t first,
                                             int slackMs = 0) {
  const std::pair<bool, int> expected[] = {{true, 100}, {false, 50}, {true, 300}, {false, 50}, {true, 100}};
  if (segs.size() < first + 5) return testing::AssertionFailure() << "only " << segs.size() << " segments";
  for (std::size_t i = 0; i < 5; ++i) {
    const ToneSegment& seg = segs[first + i];
    const auto [tone, ms] = expected[i];
    if (seg.tone != tone || std::abs(seg.ms() - ms) > slackMs ||
        (tone && std::abs(seg.hz() - 700.0) > 10.0)) {
      return testing::AssertionFailure()
             << "segment " << first + i << ": " << (seg.tone ? "tone" : "silence") << " of " << seg.ms()
             << " ms at " << (seg.tone ? seg.hz() : 0.0) << " Hz, expected " << (tone ? "tone" : "silence")
             << " of " << ms << " ms";
    }
  }
  return testing::AssertionSuccess();
}

// The sign changes among samples [from, to).
inline int signChanges(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  int n = 0;
  for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i) n += (s[i] > 0) != (s[i - 1] > 0);
  return n;
}

// A FIFO with a reader that has it open from the start and a pipe of one
// page: a writer of more than that waits until drain() reads.
class RecordingFifo {
 public:
  explicit RecordingFifo(std::filesystem::path path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path_.string());
    reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader_ < 0) throw std::runtime_error("open " + path_.string());
    ::fcntl(reader_, F_SETPIPE_SZ, 4096);
  }
  ~RecordingFifo() { ::close(reader_); }
  RecordingFifo(const RecordingFifo&) = delete;
  RecordingFifo& operator=(const RecordingFifo&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Reads what comes until the writer has closed (call it once one has the
  // FIFO open) or `timeout` passed.
  std::string drain(std::chrono::milliseconds timeout) {
    std::string got;
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      pollfd fd{reader_, POLLIN, 0};
      if (::poll(&fd, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(reader_, buffer, sizeof buffer);
      if (n == 0) break;  // every writer has closed
      if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  std::filesystem::path path_;
  int reader_ = -1;
};

}  // namespace test_support
