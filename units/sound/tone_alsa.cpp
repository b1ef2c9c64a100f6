// The ALSA tone output. play() places the whole signal on the steady clock at
// once, each step's change stamped with its time, and queues the changes; the
// audio thread renders the samples between them as the clock reaches each
// stretch, and the device plays them a fixed ~100 ms later. The lengths are
// the steps' own, whatever the calling thread does meanwhile, and a stretch
// waits for nothing but its time. Between signals the device rests and the
// thread sleeps on its condition variable.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "units/sound/signal_queue.h"
#include "units/sound/tones.h"

namespace units {

namespace {

using namespace std::chrono_literals;

constexpr int kChunkFrames = kSampleRate / 200;  // 5 ms per write
constexpr int kLeadFrames = kSampleRate / 10;    // 100 ms of silence ahead of the first chunk
constexpr unsigned kBufferUs = 200'000;          // room for the lead, chunks and a late wake-up
constexpr auto kRestAfter = 100ms;               // silence played before the device rests

// ALSA prints its complaints on stderr, right over the screen.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

struct ToneEvent {
  ToneTime at;
  int hz;  // 0: stop
};

class AlsaToneOutput final : public SignalOutput {
 public:
  explicit AlsaToneOutput(snd_pcm_t* pcm)
      : pcm_(pcm), schedule_(std::chrono::steady_clock::now()), thread_([this] { run(); }) {}
  ~AlsaToneOutput() override {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
    snd_pcm_close(pcm_);
  }

  void play(std::span<const ToneStep> signal) override {
    {
      std::lock_guard lock(mutex_);
      if (broken_) return;
      // Read under the lock: the audio thread has rendered nothing past it.
      ToneTime at = schedule_.place(std::chrono::steady_clock::now(), signalLength(signal)).start;
      for (const ToneStep& step : signal) {
        events_.push_back({at, stepHz(step)});
        at += std::chrono::milliseconds(step.ms);
      }
      events_.push_back({at, 0});
    }
    wake_.notify_all();
  }

  bool waitUntilSilent(std::chrono::milliseconds limit) override {
    std::unique_lock lock(mutex_);
    return wake_.wait_for(lock, limit, [this] { return events_.empty() && !playing_; });
  }

 private:
  void run();
  void playSignal(std::unique_lock<std::mutex>& lock);
  bool startDevice();
  bool writeFrames(const std::vector<std::int16_t>& frames);

  snd_pcm_t* pcm_;
  std::mutex mutex_;
  std::condition_variable wake_;
  SignalSchedule schedule_;
  std::deque<ToneEvent> events_;
  bool quit_ = false;
  bool broken_ = false;   // the device failed: silence from now on
  bool playing_ = false;  // the device runs
  std::thread thread_;    // last: starts once the members above exist
};

void AlsaToneOutput::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return quit_ || !events_.empty(); });
    if (quit_) return;
    if (events_.front().hz == 0) {
      events_.pop_front();  // a stop while nothing sounds
    } else {
      playing_ = true;
      playSignal(lock);
      playing_ = false;
    }
    wake_.notify_all();
  }
}

// Plays from the first queued tone until the queue is empty and silence has
// held for kRestAfter; each chunk is rendered when the clock reaches its end.
void AlsaToneOutput::playSignal(std::unique_lock<std::mutex>& lock) {
  ToneTimeline timeline(events_.front().at);
  ToneTime silentSince = events_.front().at;
  std::vector<std::int16_t> frames;
  lock.unlock();
  bool ok = startDevice();
  lock.lock();
  while (ok && !quit_) {
    const ToneTime chunkEnd = timeline.timeOf(timeline.produced() + kChunkFrames);
    if (wake_.wait_until(lock, chunkEnd, [this] { return quit_; })) break;
    for (; !events_.empty() && events_.front().at <= chunkEnd; events_.pop_front()) {
      timeline.renderUntil(events_.front().at, frames);
      timeline.setFrequency(events_.front().hz);
      if (events_.front().hz == 0) silentSince = events_.front().at;
    }
    timeline.renderUntil(chunkEnd, frames);
    const bool rest = timeline.frequency() == 0 && events_.empty() && chunkEnd - silentSince >= kRestAfter;
    lock.unlock();
    ok = writeFrames(frames);
    lock.lock();
    frames.clear();
    if (rest) break;
  }
  snd_pcm_drop(pcm_);
  if (!ok) {
    broken_ = true;
    events_.clear();
  }
}

// Prepares the device and starts it on the lead of silence, which is the
// latency that covers the audio thread's wake-ups.
bool AlsaToneOutput::startDevice() {
  if (snd_pcm_prepare(pcm_) < 0) return false;
  const std::vector<std::int16_t> lead(kLeadFrames, 0);
  const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, lead.data(), lead.size());
  if (written < 0) return false;
  if (snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED && snd_pcm_start(pcm_) < 0) return false;
  return true;
}

bool AlsaToneOutput::writeFrames(const std::vector<std::int16_t>& frames) {
  std::size_t done = 0;
  while (done < frames.size()) {
    const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, frames.data() + done, frames.size() - done);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    // An underrun (the thread woke too late) or a suspend: recover and lead
    // in again; anything else means the device is gone.
    if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0 || !startDevice()) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<SignalOutput> openAlsaTones(const std::string& device) {
  snd_lib_error_set_handler(ignoreAlsaError);
  snd_pcm_t* pcm = nullptr;
  // Non-blocking open: a device held by another program must not hang us.
  if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  if (snd_pcm_nonblock(pcm, 0) < 0 ||
      snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate, 1,
                         kBufferUs) < 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return std::make_unique<AlsaToneOutput>(pcm);
}

}  // namespace units
