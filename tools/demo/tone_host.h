#pragma once
// A host that passes everything on to the window host and mixes a test tone
// into the machine's sound: the device, the machine's pull and the sound
// rest can be heard working without any music string.
#include <cstdint>

#include "machine/host_relay.h"

namespace brindell::demo {

class ToneHost final : public HostRelay, private AudioPull {
 public:
  explicit ToneHost(Host& host) : HostRelay(host) {}

  void toggleTone() { toneOn_ = !toneOn_; }
  bool toneOn() const { return toneOn_; }
  bool soundOn() const { return on_; }

  bool startAudio(AudioPull& machine) override {
    machine_ = &machine;
    on_ = inner().startAudio(*this);
    return on_;
  }

 private:
  // The machine's own sound, then the tone on top: while it sounds, the
  // stream's silences are made too, as far as the clock has gone.
  int render(float* out, const Ask& ask) override {
    Ask a = ask;
    a.silence = a.silence || toneOn_;
    const int n = machine_->render(out, a);
    if (!toneOn_) return n;
    const double step = kToneHz / kRate;
    for (int i = 0; i < n; ++i) {
      out[i] += phase_ < 0.5 ? kLevel : -kLevel;  // a square wave, as a PC speaker makes
      phase_ += step;
      if (phase_ >= 1.0) phase_ -= 1.0;
    }
    return n;
  }
  void follow() override { machine_->follow(); }
  Place place() const override { return machine_->place(); }
  bool idle() const override { return !toneOn_ && machine_->idle(); }

  static constexpr double kToneHz = 440.0;
  static constexpr float kLevel = 0.15f;
  AudioPull* machine_ = nullptr;
  bool toneOn_ = false;
  double phase_ = 0;
  bool on_ = false;
};

}  // namespace brindell::demo
