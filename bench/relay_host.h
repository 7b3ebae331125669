#pragma once
// A host that hands everything to another one, and times the audio
// callback on its way through, so the speaker can be measured in place.
#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/host.h"

namespace brindell::bench {

class TimedPull final : public AudioPull {
 public:
  void target(AudioPull& pull) { pull_ = &pull; }
  void render(float* out, int frames, int sampleRate) override {
    const auto start = std::chrono::steady_clock::now();
    pull_->render(out, frames, sampleRate);
    nanos_ += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    frames_ += frames;
    ++calls_;
  }
  double seconds() const { return static_cast<double>(nanos_.load()) / 1e9; }
  std::int64_t frames() const { return frames_.load(); }
  std::int64_t calls() const { return calls_.load(); }

 private:
  AudioPull* pull_ = nullptr;
  std::atomic<std::int64_t> nanos_{0}, frames_{0}, calls_{0};
};

class RelayHost final : public Host {
 public:
  RelayHost(Host& host, TimedPull& timed) : host_(host), timed_(timed) {}
  int rate() const { return rate_; }

  std::int64_t now() override { return host_.now(); }
  void waitUntil(std::int64_t t) override { host_.waitUntil(t); }
  void pollInput(std::int64_t t, KeySink& keys) override { host_.pollInput(t, keys); }
  void present(const Screen& screen) override { host_.present(screen); }
  void setDisplay(Display display) override { host_.setDisplay(display); }
  void terminal(std::string_view text) override { host_.terminal(text); }
  void errorLine(std::string_view text) override { host_.errorLine(text); }
  double startTimeOfDay() override { return host_.startTimeOfDay(); }
  int startAudio(AudioPull& pull) override {
    timed_.target(pull);
    rate_ = host_.startAudio(timed_);
    return rate_;
  }
  void stopAudio() override { host_.stopAudio(); }
  void musicPlayed(std::int64_t at, std::string_view music) override { host_.musicPlayed(at, music); }
  void toneStarted(std::int64_t at, int hz, std::int64_t duration) override { host_.toneStarted(at, hz, duration); }

 private:
  Host& host_;
  TimedPull& timed_;
  int rate_ = 0;
};

}  // namespace brindell::bench
