#pragma once
// A host that hands everything to another one, and times the audio
// callback on its way through, so the speaker can be measured in place.
#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/host_relay.h"

namespace brindell::bench {

class TimedPull final : public AudioPull {
 public:
  void target(AudioPull& pull) { pull_ = &pull; }
  void render(float* out, int frames, int sampleRate, std::int64_t hostAt) override {
    const auto start = std::chrono::steady_clock::now();
    pull_->render(out, frames, sampleRate, hostAt);
    nanos_ += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    frames_ += frames;
    ++calls_;
  }
  bool idle() const override { return pull_->idle(); }
  double seconds() const { return static_cast<double>(nanos_.load()) / 1e9; }
  std::int64_t frames() const { return frames_.load(); }
  std::int64_t calls() const { return calls_.load(); }

 private:
  AudioPull* pull_ = nullptr;
  std::atomic<std::int64_t> nanos_{0}, frames_{0}, calls_{0};
};

class RelayHost final : public HostRelay {
 public:
  RelayHost(Host& host, TimedPull& timed) : HostRelay(host), timed_(timed) {}
  int rate() const { return rate_; }

  int startAudio(AudioPull& pull) override {
    timed_.target(pull);
    rate_ = inner().startAudio(timed_);
    return rate_;
  }

 private:
  TimedPull& timed_;
  int rate_ = 0;
};

}  // namespace brindell::bench
