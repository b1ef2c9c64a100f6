// The tones: a signal returns at once and sounds beside the caller, after the
// one given before it; the signals' frequencies and lengths as recorded in a
// WAV file and through an ALSA device; the generator's phase across changes;
// the choice of output when sound is off or no audio device opens.
#include "units/sound/tones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "tests/support/scratch_dir.h"
#include "tests/support/wav_recording.h"
#include "units/console/headless_backend.h"
#include "units/sound/square_wave.h"
#include "units/text/fatal_error.h"

namespace units {
namespace {

using namespace std::chrono_literals;
using test_support::isTripleBeep;
using test_support::signChanges;
using test_support::toneSegments;

constexpr int kSamplesPerMs = kSampleRate / 1000;
constexpr auto kPlenty = 20s;  // for a signal to sound on a loaded machine

std::size_t samplesOf(std::chrono::milliseconds d) {
  return static_cast<std::size_t>(d.count() * kSamplesPerMs);
}

std::vector<std::int16_t> readWav(const std::string& path) {
  const std::string bytes = test_support::readFile(path);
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
  return test_support::wavSamples(bytes);
}

// A rising sweep whose 200 ms start at sample `from`: 100·i Hz for 4 ms
// gives 0.8·i half-periods in step i.
void expectRisingSweep(const std::vector<std::int16_t>& samples, std::size_t from) {
  ASSERT_GE(samples.size(), from + samplesOf(200ms));
  const std::size_t step = 4 * kSamplesPerMs;
  for (std::size_t i = 1; i <= 50; ++i) {
    EXPECT_NEAR(signChanges(samples, from + (i - 1) * step, from + i * step), 0.8 * static_cast<double>(i),
                1.0)
        << "step " << i;
  }
}

class WavTones : public ::testing::Test {
 protected:
  HeadlessBackend backend;
  Console con{backend};
  ToneTime now{};  // the clock the WAV output places its signals by
  test_support::ScratchDir dir{"tones"};
  std::string path = dir.file("tones.wav");

  ToneSettings settings() {
    ToneSettings s;
    s.sound = "wav:" + path;
    s.clock = [this] { return now; };
    return s;
  }
};

struct SpacingCase {
  const char* name;
  std::chrono::milliseconds later;  // the second beep given this long after the first
  std::chrono::milliseconds rest;   // the silence between them in the file
};

void PrintTo(const SpacingCase& c, std::ostream* os) { *os << c.name; }

class WavSpacing : public WavTones, public ::testing::WithParamInterface<SpacingCase> {};

// Two commits in a row give two whole triple beeps; the second never cuts
// into the first, and the file keeps the idle rest to a second.
TEST_P(WavSpacing, TwoTripleBeepsInARowAreComplete) {
  const SpacingCase& c = GetParam();
  {
    ToneGuard guard = startTones(con, settings());
    ASSERT_EQ(guard.backend(), ToneBackend::Wav);
    tripleBeep(con);
    now += c.later;
    tripleBeep(con);
  }
  const auto segs = toneSegments(readWav(path));
  ASSERT_EQ(segs.size(), 11u);
  EXPECT_TRUE(isTripleBeep(segs, 0));
  EXPECT_FALSE(segs[5].tone);
  EXPECT_EQ(segs[5].length, samplesOf(c.rest));
  EXPECT_TRUE(isTripleBeep(segs, 6));
  EXPECT_EQ(backend.pausedMs(), 0);  // the caller never waited
}

INSTANTIATE_TEST_SUITE_P(Tones, WavSpacing,
                         ::testing::Values(SpacingCase{"GivenWhileTheFirstSounds", 0ms, kSignalGap},
                                           SpacingCase{"GivenJustAfterItsEnd", 620ms, kSignalGap},
                                           SpacingCase{"GivenLater", 1200ms, 600ms},
                                           SpacingCase{"GivenMuchLater", 5s, 1s}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(WavTones, RisingSweepStepsBy100HzEvery4Ms) {
  {
    ToneGuard guard = startTones(con, settings());
    risingSweep(con);
  }
  const auto samples = readWav(path);
  ASSERT_EQ(toneSegments(samples).size(), 1u);  // no silence inside, none after
  ASSERT_EQ(samples.size(), samplesOf(200ms));
  expectRisingSweep(samples, 0);
}

TEST_F(WavTones, ConsoleForgetsTheOutputWhenTheGuardEnds) {
  { ToneGuard guard = startTones(con, settings()); }
  tripleBeep(con);  // must not reach the destroyed output
  EXPECT_TRUE(readWav(path).empty());
}

TEST_F(WavTones, AnUncreatableFileIsAFatalError) {
  path = dir.file("no_such_dir/tones.wav");
  EXPECT_THROW(startTones(con, settings()), FatalError);
}

// Into a FIFO that takes nothing until the test reads it, through the
// environment and the real clock: both signals return while the file still
// waits for the first, and it then gets both whole, one after the other.
TEST(WavTonesRealTime, SignalsReturnWhileTheFileTakesNothing) {
  test_support::ScratchDir dir("tones");
  test_support::RecordingFifo fifo(dir / "tones.wav");
  ASSERT_EQ(setenv("TARVIK_SOUND", ("wav:" + fifo.path().string()).c_str(), 1), 0);
  HeadlessBackend backend;
  Console con(backend);
  std::promise<void> go;
  std::string bytes;
  // Reads once the signals have returned; should they wait for the file, it
  // reads after a while all the same, and the checks below fail, not hang.
  std::thread reader([&, started = go.get_future()] {
    started.wait_for(kPlenty);
    bytes = fifo.drain(kPlenty);
  });
  {
    ToneGuard guard = startTones(con);
    unsetenv("TARVIK_SOUND");
    tripleBeep(con);
    risingSweep(con);
    EXPECT_FALSE(guard.waitUntilSilent(0ms));  // the file holds the beep back
    go.set_value();
    EXPECT_TRUE(guard.waitUntilSilent(kPlenty));
  }
  reader.join();
  EXPECT_EQ(backend.pausedMs(), 0);
  const auto samples = test_support::wavSamples(bytes);
  const auto segs = toneSegments(samples);
  ASSERT_GE(segs.size(), 7u);
  const std::size_t beep = segs.size() - 7;
  EXPECT_TRUE(isTripleBeep(segs, beep));
  EXPECT_FALSE(segs[beep + 5].tone);
  EXPECT_EQ(segs[beep + 5].length, samplesOf(kSignalGap));  // given while the beep sounded
  EXPECT_EQ(segs[beep + 6].length, samplesOf(200ms));
  expectRisingSweep(samples, samples.size() - samplesOf(200ms));
}

// The console's bell: each change as the pitches go, in turn.
struct BellLog {
  std::mutex mutex;
  std::condition_variable rung;
  std::vector<int> pitches;
  std::vector<ToneTime> times;

  std::function<void(int)> bell() {
    return [this](int hz) {
      {
        std::lock_guard lock(mutex);
        pitches.push_back(hz);
        times.push_back(std::chrono::steady_clock::now());
      }
      rung.notify_all();
    };
  }
  bool waitForFirst() {
    std::unique_lock lock(mutex);
    return rung.wait_for(lock, kPlenty, [this] { return !pitches.empty(); });
  }
};

std::vector<int> bellPitches(std::initializer_list<std::span<const ToneStep>> signals) {
  std::vector<int> out;
  for (std::span<const ToneStep> steps : signals) {
    for (const ToneStep& step : steps) out.push_back(step.hz);
    out.push_back(0);
  }
  return out;
}

ToneSettings bellOnly(std::function<void(int)> bell) {
  ToneSettings s;
  s.alsaDevice = "tarvik_no_such_device";
  s.bellTone = std::move(bell);
  return s;
}

// A signal given while another sounds waits for it: the bell rings the beep
// whole, then the sweep whole, and the two take at least their lengths and
// the rest between; the caller had both back at once, while the bell was
// still held at its first change.
TEST(BellTones, TwoSignalsSoundOneAfterTheOther) {
  HeadlessBackend backend;
  Console con(backend);
  BellLog log;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  bool heldUntilReleased = true;  // both written on the bell's thread only
  int changes = 0;
  auto held = [&, bell = log.bell()](int hz) {
    if (changes++ == 0 && released.wait_for(kPlenty) != std::future_status::ready) heldUntilReleased = false;
    bell(hz);
  };
  ToneGuard guard = startTones(con, bellOnly(held));
  ASSERT_EQ(guard.backend(), ToneBackend::ConsoleBell);
  const ToneTime given = std::chrono::steady_clock::now();
  tripleBeep(con);
  risingSweep(con);
  release.set_value();
  ASSERT_TRUE(guard.waitUntilSilent(kPlenty));
  EXPECT_TRUE(heldUntilReleased);
  EXPECT_EQ(backend.pausedMs(), 0);
  std::vector<ToneStep> sweep;
  for (int i = 1; i <= 50; ++i) sweep.push_back({100 * i, 4});
  const ToneStep beep[] = {{700, 100}, {0, 50}, {700, 300}, {0, 50}, {700, 100}};
  EXPECT_EQ(log.pitches, bellPitches({beep, sweep}));
  ASSERT_FALSE(log.times.empty());
  EXPECT_GE(log.times.back() - given, 600ms + kSignalGap + 200ms);
}

// The end of the program is never held by a signal: a queue of some seconds
// is cut, and the bell is left silent.
TEST(BellTones, TheEndCutsWhatIsStillToSound) {
  HeadlessBackend backend;
  Console con(backend);
  BellLog log;
  const ToneTime given = std::chrono::steady_clock::now();
  {
    ToneGuard guard = startTones(con, bellOnly(log.bell()));
    for (int i = 0; i < 10; ++i) tripleBeep(con);  // 7.35 s of signals
    ASSERT_TRUE(log.waitForFirst());
  }
  EXPECT_LT(std::chrono::steady_clock::now() - given, 5s);
  ASSERT_FALSE(log.pitches.empty());
  EXPECT_EQ(log.pitches.back(), 0);
}

// Through ALSA: a pcm of ALSA's file plugin (its own configuration, in
// ALSA_CONFIG_PATH) writes every sample the device is given into a raw file:
// each tone and rest of the two signals holds exactly its samples, as in a
// WAV file, whatever the calling thread does meanwhile.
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
  HeadlessBackend backend;
  Console con(backend);
  ToneSettings s;
  s.alsaDevice = "tarvik_file";
  {
    ToneGuard guard = startTones(con, s);
    ASSERT_EQ(guard.backend(), ToneBackend::Alsa);
    tripleBeep(con);
    std::this_thread::sleep_for(30ms);  // the rest of a commit
    risingSweep(con);
    EXPECT_TRUE(guard.waitUntilSilent(kPlenty));
  }
  unsetenv("ALSA_CONFIG_PATH");
  const std::string bytes = test_support::readFile(raw);
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  const auto segs = toneSegments(samples);
  // Lead-in silence, the beep's five parts, the rest, the sweep, silence.
  ASSERT_EQ(segs.size(), 9u);
  EXPECT_TRUE(isTripleBeep(segs, 1));
  EXPECT_EQ(segs[6].length, samplesOf(kSignalGap));
  EXPECT_EQ(segs[7].length, samplesOf(200ms));
  std::size_t sweepStart = 0;
  for (std::size_t i = 0; i < 7; ++i) sweepStart += segs[i].length;
  expectRisingSweep(samples, sweepStart);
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
  const auto segs = toneSegments(out);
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
  BellLog log;
  ToneSettings s = bellOnly(c.bellTone ? log.bell() : nullptr);
  s.sound = c.sound;
  {
    ToneGuard guard = startTones(con, s);
    EXPECT_EQ(guard.backend(), c.backend);
    tripleBeep(con);
    EXPECT_TRUE(guard.waitUntilSilent(kPlenty));
  }
  EXPECT_EQ(log.pitches, c.sounded);
  EXPECT_EQ(backend.pausedMs(), 0);  // sounding or silent, the signal never waits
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
// guard, also while a signal sounds.
TEST(Tones, AlsaDeviceIsPreferredAndItsThreadEnds) {
  HeadlessBackend backend;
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
  EXPECT_TRUE(moved.waitUntilSilent(kPlenty));  // the thread comes to rest
  tripleBeep(con);
  moved = ToneGuard(con, nullptr, ToneBackend::None);  // ends the thread mid-signal
  tripleBeep(con);
  EXPECT_EQ(bells, 0);
}

}  // namespace
}  // namespace units
