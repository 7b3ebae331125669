#pragma once
// A host that hands everything to another one, and times the making of the
// sound stream on its way through, so the speaker can be measured in place.
#include <chrono>
#include <cstdint>

#include "machine/host_relay.h"

namespace brindell::bench {

class TimedPull final : public AudioPull {
 public:
  void target(AudioPull& pull) { pull_ = &pull; }
  int render(float* out, const Ask& ask) override {
    const auto start = std::chrono::steady_clock::now();
    const int n = pull_->render(out, ask);
    nanos_ += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    frames_ += n;
    ++calls_;
    return n;
  }
  void follow() override { pull_->follow(); }
  Place place() const override { return pull_->place(); }
  bool idle() const override { return pull_->idle(); }
  double seconds() const { return static_cast<double>(nanos_) / 1e9; }
  std::int64_t frames() const { return frames_; }
  std::int64_t calls() const { return calls_; }

 private:
  AudioPull* pull_ = nullptr;
  std::int64_t nanos_ = 0, frames_ = 0, calls_ = 0;
};

class RelayHost final : public HostRelay {
 public:
  RelayHost(Host& host, TimedPull& timed) : HostRelay(host), timed_(timed) {}
  bool on() const { return on_; }

  bool startAudio(AudioPull& pull) override {
    timed_.target(pull);
    return on_ = inner().startAudio(timed_);
  }

 private:
  TimedPull& timed_;
  bool on_ = false;
};

}  // namespace brindell::bench
