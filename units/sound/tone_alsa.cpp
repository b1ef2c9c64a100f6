// The ALSA tone output. The calling thread stamps each change with the time
// of its signal and queues it; the audio thread renders the samples between
// the changes, and the device plays them a fixed ~100 ms later. Inside a
// signal the time runs by the caller's pauses, not by the clock: a pause of
// 4 ms that took 4.2 ms still gives 4 ms of tone, so a sweep of fifty steps
// lasts its 200 ms however late the sleeps wake. A signal begins with a tone
// that follows silence without a pause (a tone after some typing), stamped
// on the steady clock. The audio thread renders a stretch once every change
// in it is known (a later pause has ended) or, failing that, kRenderLag after
// its time, so neither a late wake-up, a sleep that overran by less than
// that, nor the device's buffer moves a change. Between signals the device
// rests and the thread sleeps on its condition variable.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "units/sound/tones.h"

namespace units {

namespace {

using namespace std::chrono_literals;

constexpr int kChunkFrames = kSampleRate / 200;  // 5 ms per write
constexpr int kLeadFrames = kSampleRate / 10;    // 100 ms of silence ahead of the first chunk
constexpr unsigned kBufferUs = 200'000;          // room for the lead, chunks and a late wake-up
// How long a stretch waits for its changes after its time: room for the
// sleeps of a signal to overrun its pauses (a sweep's fifty sleeps overran
// by 5-10 ms in all, one sleep by 30 ms on a machine under heavy load),
// inside the lead.
constexpr auto kRenderLag = 80ms;
constexpr auto kRestAfter = 100ms;  // silence played before the device rests

// ALSA prints its complaints on stderr, right over the screen.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

struct ToneEvent {
  ToneTime at;
  int hz;  // 0: stop
};

class AlsaToneOutput final : public ToneOutput {
 public:
  explicit AlsaToneOutput(snd_pcm_t* pcm) : pcm_(pcm), thread_([this] { run(); }) {}
  ~AlsaToneOutput() override {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
    snd_pcm_close(pcm_);
  }

  void startTone(int hz) override {
    // A tone after silence without a pause, or after a rest whose time has
    // fallen further behind than a stretch waits, begins a new signal.
    const ToneTime now = std::chrono::steady_clock::now();
    if (!sounding_ && (!pausedSinceStop_ || signalTime_ < now - kRenderLag))
      signalTime_ = std::max(signalTime_, now);
    sounding_ = true;
    post(hz);
  }

  void stopTone() override {
    post(0);
    sounding_ = false;
    pausedSinceStop_ = false;
  }

  void paused(int ms) override {
    if (!sounding_) pausedSinceStop_ = true;
    signalTime_ += std::chrono::milliseconds(ms);
    {
      std::lock_guard lock(mutex_);
      known_ = std::max(known_, signalTime_);
    }
    wake_.notify_all();
  }

 private:
  // The change goes where its signal's pauses put it.
  void post(int hz) {
    {
      std::lock_guard lock(mutex_);
      if (broken_) return;
      events_.push_back({signalTime_, hz});
      known_ = std::max(known_, signalTime_);
    }
    wake_.notify_all();
  }

  void run();
  void playSignal(std::unique_lock<std::mutex>& lock);
  bool startDevice();
  bool writeFrames(const std::vector<std::int16_t>& frames);

  snd_pcm_t* pcm_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<ToneEvent> events_;
  bool quit_ = false;
  bool broken_ = false;  // the device failed: silence from now on
  ToneTime known_{};     // no change stamped before this is still to come
  // The calling thread's own: the time of its signal, whether a tone
  // sounds, and whether a pause came since the last stop.
  ToneTime signalTime_{};
  bool sounding_ = false;
  bool pausedSinceStop_ = false;
  std::thread thread_;  // last: starts once the members above exist
};

void AlsaToneOutput::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return quit_ || !events_.empty(); });
    if (quit_) return;
    if (events_.front().hz == 0) {
      events_.pop_front();  // a stop while nothing sounds
      continue;
    }
    playSignal(lock);
  }
}

// Plays from the first queued tone until the queue is empty and silence has
// held for kRestAfter; each chunk is rendered once every change that falls
// into it is known, or kRenderLag after its time.
void AlsaToneOutput::playSignal(std::unique_lock<std::mutex>& lock) {
  ToneTimeline timeline(events_.front().at);
  ToneTime silentSince = events_.front().at;
  std::vector<std::int16_t> frames;
  lock.unlock();
  bool ok = startDevice();
  lock.lock();
  while (ok && !quit_) {
    const ToneTime chunkEnd = timeline.timeOf(timeline.produced() + kChunkFrames);
    if (wake_.wait_until(lock, chunkEnd + kRenderLag, [&] { return quit_ || known_ >= chunkEnd; }) && quit_)
      break;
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

std::unique_ptr<ToneOutput> openAlsaTones(const std::string& device) {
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
