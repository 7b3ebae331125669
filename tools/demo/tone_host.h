#pragma once
// A host that passes everything on to the window host and mixes a test tone
// into the machine's sound: the device, the machine's pull and the sound
// rest can be heard working without any music string.
#include <atomic>
#include <cstdint>

#include "platform/host_relay.h"

namespace brindell::demo {

class ToneHost final : public HostRelay, private AudioPull {
 public:
  explicit ToneHost(Host& host) : HostRelay(host) {}

  void toggleTone() { toneOn_ = !toneOn_; }
  bool toneOn() const { return toneOn_; }
  int sampleRate() const { return rate_; }

  int startAudio(AudioPull& machine) override {
    machine_ = &machine;
    rate_ = inner().startAudio(*this);
    return rate_;
  }

 private:
  // On the audio thread: the machine's own sound, then the tone on top.
  void render(float* out, int frames, int sampleRate, std::int64_t hostAt) override {
    machine_->render(out, frames, sampleRate, hostAt);
    if (!toneOn_) return;
    const double step = kToneHz / sampleRate;
    for (int i = 0; i < frames; ++i) {
      out[i] += phase_ < 0.5 ? kLevel : -kLevel;  // a square wave, as a PC speaker makes
      phase_ += step;
      if (phase_ >= 1.0) phase_ -= 1.0;
    }
  }
  bool idle() const override { return !toneOn_ && machine_->idle(); }

  static constexpr double kToneHz = 440.0;
  static constexpr float kLevel = 0.15f;
  AudioPull* machine_ = nullptr;
  std::atomic<bool> toneOn_{false};
  double phase_ = 0;
  int rate_ = 0;
};

}  // namespace brindell::demo
