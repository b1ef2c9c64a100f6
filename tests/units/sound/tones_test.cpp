// The tones: the signals' frequencies and lengths as recorded in a WAV file,
// the generator's phase across changes, and the choice of output when sound
// is off or no audio device opens.
#include "units/sound/tones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/support/scratch_dir.h"
#include "units/console/headless_backend.h"
#include "units/sound/square_wave.h"
#include "units/text/fatal_error.h"

namespace units {
namespace {

constexpr int kSamplesPerMs = kSampleRate / 1000;

// A console whose pauses drive a clock of the test's own.
class ClockedBackend : public HeadlessBackend {
 public:
  ToneTime now{};
  void sleepMs(int ms) override {
    HeadlessBackend::sleepMs(ms);
    now += std::chrono::milliseconds(ms);
  }
};

// A console whose pauses take real time.
class SleepingBackend : public HeadlessBackend {
 public:
  void sleepMs(int ms) override {
    HeadlessBackend::sleepMs(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

// A run of tone (samples not 0) or of silence, with its sign changes.
struct Segment {
  bool tone;
  std::size_t length;
  int crossings;
};

std::vector<std::int16_t> readWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto le = [&](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
      v = v << 8 | static_cast<std::uint8_t>(bytes.at(at + static_cast<std::size_t>(i)));
    return v;
  };
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le(22, 2), 1u);  // mono
  EXPECT_EQ(le(24, 4), 48000u);
  EXPECT_EQ(le(34, 2), 16u);
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(le(4, 4), bytes.size() - 8);
  EXPECT_EQ(le(40, 4), bytes.size() - 44);
  std::vector<std::int16_t> samples;
  for (std::size_t at = 44; at + 1 < bytes.size(); at += 2)
    samples.push_back(static_cast<std::int16_t>(le(at, 2)));
  return samples;
}

std::vector<Segment> segments(const std::vector<std::int16_t>& samples) {
  std::vector<Segment> out;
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

int crossingsIn(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  int n = 0;
  for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i) n += (s[i] > 0) != (s[i - 1] > 0);
  return n;
}

// The segments of one triple beep, each as (tone?, ms).
void expectTripleBeep(const std::vector<Segment>& segs, std::size_t first, int slackMs) {
  const std::pair<bool, int> expected[] = {{true, 100}, {false, 50}, {true, 300}, {false, 50}, {true, 100}};
  ASSERT_GE(segs.size(), first + 5);
  for (std::size_t i = 0; i < 5; ++i) {
    const Segment& seg = segs[first + i];
    const double ms = static_cast<double>(seg.length) / kSamplesPerMs;
    SCOPED_TRACE(testing::Message() << "segment " << first + i);
    EXPECT_EQ(seg.tone, expected[i].first);
    EXPECT_GE(ms, expected[i].second - 1);
    EXPECT_LE(ms, expected[i].second + slackMs);
    if (seg.tone) {
      EXPECT_NEAR(seg.crossings * 500.0 / ms, 700.0, 10.0);  // two crossings per cycle
    }
  }
}

class WavTones : public ::testing::Test {
 protected:
  ClockedBackend backend;
  Console con{backend};
  test_support::ScratchDir dir{"tones"};
  std::string path = dir.file("tones.wav");

  ToneSettings settings() {
    ToneSettings s;
    s.sound = "wav:" + path;
    s.clock = [this] { return backend.now; };
    return s;
  }
};

TEST_F(WavTones, TwoTripleBeepsInARowAreComplete) {
  {
    ToneGuard guard = startTones(con, settings());
    ASSERT_EQ(guard.backend(), ToneBackend::Wav);
    tripleBeep(con);
    backend.now += std::chrono::seconds(5);  // the rest of a commit and some typing
    tripleBeep(con);
  }
  const auto segs = segments(readWav(path));
  ASSERT_EQ(segs.size(), 11u);
  expectTripleBeep(segs, 0, 1);
  // The idle rest between signals is kept to a second in the file.
  EXPECT_FALSE(segs[5].tone);
  EXPECT_EQ(segs[5].length, static_cast<std::size_t>(kSampleRate));
  expectTripleBeep(segs, 6, 1);
  EXPECT_EQ(backend.pausedMs(), 1200);
}

TEST_F(WavTones, RisingSweepStepsBy100HzEvery4Ms) {
  {
    ToneGuard guard = startTones(con, settings());
    risingSweep(con);
  }
  const auto samples = readWav(path);
  ASSERT_EQ(segments(samples).size(), 1u);  // no silence inside, none after
  ASSERT_EQ(samples.size(), static_cast<std::size_t>(200 * kSamplesPerMs));
  const std::size_t step = 4 * kSamplesPerMs;
  for (std::size_t i = 1; i <= 50; ++i) {
    // 100·i Hz for 4 ms gives 0.8·i half-periods.
    EXPECT_NEAR(crossingsIn(samples, (i - 1) * step, i * step), 0.8 * static_cast<double>(i), 1.0)
        << "step " << i;
  }
}

TEST_F(WavTones, ConsoleForgetsTheOutputWhenTheGuardEnds) {
  { ToneGuard guard = startTones(con, settings()); }
  con.startTone(700);  // must not reach the destroyed output
  backend.now += std::chrono::milliseconds(100);
  con.stopTone();
  EXPECT_TRUE(readWav(path).empty());
}

TEST_F(WavTones, AnUncreatableFileIsAFatalError) {
  path = dir.file("no_such_dir/tones.wav");
  EXPECT_THROW(startTones(con, settings()), FatalError);
}

// Through the environment and the real steady clock, whose sleeps overrun:
// the file holds exactly the samples of each tone and rest.
TEST(WavTonesRealTime, SignalsKeepTheirLengthsExactly) {
  test_support::ScratchDir dir("tones");
  const std::string path = dir.file("tones.wav");
  ASSERT_EQ(setenv("TARVIK_SOUND", ("wav:" + path).c_str(), 1), 0);
  SleepingBackend backend;
  Console con(backend);
  {
    ToneGuard guard = startTones(con);
    tripleBeep(con);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the rest of a commit
    risingSweep(con);
  }
  unsetenv("TARVIK_SOUND");
  const auto segs = segments(readWav(path));
  ASSERT_GE(segs.size(), 7u);
  std::vector<std::size_t> lengths;
  for (std::size_t i = segs.size() - 7; i < segs.size(); ++i) lengths.push_back(segs[i].length);
  const std::vector<std::size_t> expected = {100 * kSamplesPerMs, 50 * kSamplesPerMs,  300 * kSamplesPerMs,
                                             50 * kSamplesPerMs,  100 * kSamplesPerMs, 0,
                                             200 * kSamplesPerMs};
  for (std::size_t i : {0U, 1U, 2U, 3U, 4U, 6U}) EXPECT_EQ(lengths[i], expected[i]) << "segment " << i;
  // The idle rest between the two signals comes from the clock.
  EXPECT_GE(lengths[5], static_cast<std::size_t>(30 * kSamplesPerMs));
  EXPECT_LT(lengths[5], static_cast<std::size_t>(kSampleRate));
  expectTripleBeep(segs, segs.size() - 7, 0);
}

// Sleeps as the console asks and keeps how far the calling thread fell behind
// the time its pauses give since begin(): the device keeps each change where
// the pauses put it as long as that lag stays below the 80 ms a stretch waits
// for its changes. A machine under heavy load can stall the thread longer.
class LagTakingBackend : public SleepingBackend {
 public:
  void begin() {
    start_ = std::chrono::steady_clock::now();
    asked_ = {};
  }
  void sleepMs(int ms) override {
    SleepingBackend::sleepMs(ms);
    asked_ += std::chrono::milliseconds(ms);
    lag = std::max(lag, std::chrono::steady_clock::now() - start_ - asked_);
  }
  std::chrono::steady_clock::duration lag{};

 private:
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::duration asked_{};
};

// Through ALSA: a pcm of ALSA's file plugin (its own configuration, in
// ALSA_CONFIG_PATH) writes every sample the device is given into a raw file,
// and the pauses sleep on the real clock, which overruns them: each tone and
// rest of the two signals holds exactly its samples, as in a WAV file. A run
// in which the calling thread fell further behind than a stretch waits proves
// nothing about the device; it is run again, at most three times.
TEST(AlsaTones, SignalsKeepTheirLengthsThroughTheDevice) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers slow the audio thread past the device's buffer: its
  // timing is measured in the plain build.
  GTEST_SKIP() << "timing through the device: measured in the plain build";
#endif
  test_support::ScratchDir dir("tones");
  const std::string raw = dir.file("tones.raw");
  const std::string conf = dir.file("asound.conf");
  std::ofstream(conf) << "pcm.tarvik_file {\n  type file\n  slave.pcm { type null }\n  file \"" << raw
                      << "\"\n  format \"raw\"\n}\n";
  ASSERT_EQ(setenv("ALSA_CONFIG_PATH", conf.c_str(), 1), 0);
  std::chrono::steady_clock::duration lag{};
  for (int run = 1; run <= 3; ++run) {
    std::remove(raw.c_str());
    LagTakingBackend backend;
    Console con(backend);
    ToneSettings s;
    s.alsaDevice = "tarvik_file";
    {
      ToneGuard guard = startTones(con, s);
      ASSERT_EQ(guard.backend(), ToneBackend::Alsa);
      backend.begin();
      tripleBeep(con);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the rest of a commit
      backend.begin();
      risingSweep(con);
      con.pause(150);  // the device plays out what it holds
    }
    lag = backend.lag;
    if (lag >= std::chrono::milliseconds(60)) continue;
    unsetenv("ALSA_CONFIG_PATH");
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    const auto segs = segments(samples);
    // Lead-in silence, the beep's five parts, the rest, the sweep, silence.
    ASSERT_EQ(segs.size(), 9u);
    expectTripleBeep(segs, 1, 0);
    for (std::size_t i = 1; i <= 5; ++i) {
      const int ms[] = {100, 50, 300, 50, 100};
      EXPECT_EQ(segs[i].length, static_cast<std::size_t>(ms[i - 1] * kSamplesPerMs)) << "segment " << i;
    }
    EXPECT_GE(segs[6].length, static_cast<std::size_t>(30 * kSamplesPerMs));
    const std::size_t sweepStart = segs[0].length + segs[1].length + segs[2].length + segs[3].length +
                                   segs[4].length + segs[5].length + segs[6].length;
    EXPECT_EQ(segs[7].length, static_cast<std::size_t>(200 * kSamplesPerMs));
    const std::size_t step = 4 * kSamplesPerMs;
    for (std::size_t i = 1; i <= 50; ++i) {
      EXPECT_NEAR(crossingsIn(samples, sweepStart + (i - 1) * step, sweepStart + i * step),
                  0.8 * static_cast<double>(i), 1.0)
          << "step " << i;
    }
    return;
  }
  unsetenv("ALSA_CONFIG_PATH");
  GTEST_SKIP() << "the machine stalled the calling thread by "
               << std::chrono::duration_cast<std::chrono::milliseconds>(lag).count()
               << " ms behind its pauses in each of three runs: too loaded to time the device";
}

TEST(SquareWave, PhaseRunsOnAcrossAFrequencyChange) {
  SquareWave wave;
  std::vector<std::int16_t> out;
  wave.setFrequency(1000);  // 24 samples per half-period
  wave.render(10, out);
  wave.setFrequency(500);  // 48 samples per half-period
  wave.render(100, out);
  // 10 samples at 1000 Hz are 10/48 of a cycle; the rest of the first half
  // takes 14/48 of a cycle at 500 Hz, 28 samples: 38 high in all, where a
  // waveform restarted at the change would stay high for 10 + 48.
  const auto segs = segments(out);
  ASSERT_EQ(segs.size(), 1u);
  std::size_t firstHalf = 0;
  while (out[firstHalf] > 0) ++firstHalf;
  EXPECT_EQ(firstHalf, 38u);
  EXPECT_EQ(std::count(out.begin() + 38, out.begin() + 86, -kToneAmplitude), 48);
}

struct FallbackCase {
  const char* name;
  std::string sound;
  bool bellTone;  // the terminal has one (the Linux console)
  ToneBackend backend;
  std::vector<int> sounded;  // the bell's pitches by a triple beep, 0 silence
};

void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }

class ToneFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(ToneFallback, ChoosesQuietlyWithoutAnAudioDevice) {
  const FallbackCase& c = GetParam();
  HeadlessBackend backend;
  Console con(backend);
  std::vector<int> sounded;
  ToneSettings s;
  s.sound = c.sound;
  if (c.bellTone) s.bellTone = [&](int hz) { sounded.push_back(hz); };
  s.alsaDevice = "tarvik_no_such_device";
  {
    ToneGuard guard = startTones(con, s);
    EXPECT_EQ(guard.backend(), c.backend);
    tripleBeep(con);
  }
  EXPECT_EQ(sounded, c.sounded);
  EXPECT_EQ(backend.pausedMs(), 600);  // a silent signal still takes its time
}

INSTANTIATE_TEST_SUITE_P(
    Tones, ToneFallback,
    ::testing::Values(
        FallbackCase{"LinuxConsoleBell", "", true, ToneBackend::ConsoleBell, {700, 0, 700, 0, 700, 0}},
        FallbackCase{"OtherTerminalSilent", "", false, ToneBackend::None, {}},
        FallbackCase{"OffEvenOnTheConsole", "off", true, ToneBackend::None, {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Tones, DefaultSettingNeverFails) {
  unsetenv("TARVIK_SOUND");
  HeadlessBackend backend;
  Console con(backend);
  ToneGuard guard = startTones(con, [](int) {});
  EXPECT_NE(guard.backend(), ToneBackend::Wav);
  risingSweep(con);
}

// ALSA's null device opens everywhere: a device that opens wins over the
// console's bell, and its audio thread plays a signal, rests and ends with the
// guard, also while a tone sounds.
TEST(Tones, AlsaDeviceIsPreferredAndItsThreadEnds) {
  SleepingBackend backend;
  Console con(backend);
  int bells = 0;
  ToneSettings s;
  s.alsaDevice = "null";
  s.bellTone = [&](int) { ++bells; };
  ToneGuard guard = startTones(con, s);
  if (guard.backend() == ToneBackend::None) GTEST_SKIP() << "ALSA's null device is not configured here";
  EXPECT_EQ(guard.backend(), ToneBackend::Alsa);
  ToneGuard moved = std::move(guard);
  risingSweep(con);
  con.pause(150);  // the thread comes to rest
  tripleBeep(con);
  con.startTone(1000);
  moved = ToneGuard(con, nullptr, ToneBackend::None);  // ends the thread mid-tone
  con.startTone(1000);
  EXPECT_EQ(bells, 0);
}

}  // namespace
}  // namespace units
