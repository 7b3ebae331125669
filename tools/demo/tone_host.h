#pragma once
// A host that passes everything on to the window host and mixes a test tone
// into the machine's sound, to show the path from the device to the
// machine's pull works before the music player is there to use it.
#include <atomic>

#include "platform/host.h"

namespace brindell::demo {

class ToneHost final : public Host, private AudioPull {
 public:
  explicit ToneHost(Host& inner) : inner_(inner) {}

  void toggleTone() { toneOn_ = !toneOn_; }
  bool toneOn() const { return toneOn_; }
  int sampleRate() const { return rate_; }

  std::int64_t now() override { return inner_.now(); }
  void waitUntil(std::int64_t t) override { inner_.waitUntil(t); }
  void pollInput(std::int64_t t, KeySink& keys) override { inner_.pollInput(t, keys); }
  void present(const Screen& screen) override { inner_.present(screen); }
  void setDisplay(Display display) override { inner_.setDisplay(display); }
  void terminal(std::string_view text) override { inner_.terminal(text); }
  void errorLine(std::string_view text) override { inner_.errorLine(text); }
  double startTimeOfDay() override { return inner_.startTimeOfDay(); }
  int startAudio(AudioPull& machine) override {
    machine_ = &machine;
    rate_ = inner_.startAudio(*this);
    return rate_;
  }
  void stopAudio() override { inner_.stopAudio(); }

 private:
  // On the audio thread: the machine's own sound, then the tone on top.
  void render(float* out, int frames, int sampleRate) override {
    machine_->render(out, frames, sampleRate);
    if (!toneOn_) return;
    const double step = kToneHz / sampleRate;
    for (int i = 0; i < frames; ++i) {
      out[i] += phase_ < 0.5 ? kLevel : -kLevel;  // a square wave, as a PC speaker makes
      phase_ += step;
      if (phase_ >= 1.0) phase_ -= 1.0;
    }
  }

  static constexpr double kToneHz = 440.0;
  static constexpr float kLevel = 0.15f;
  Host& inner_;
  AudioPull* machine_ = nullptr;
  std::atomic<bool> toneOn_{false};
  double phase_ = 0;
  int rate_ = 0;
};

}  // namespace brindell::demo
