#pragma once
// A host that passes every call on to another host; tools that wrap a host
// (to time its sound, or to mix in a test tone) override only what they change.
#include "machine/host.h"

namespace brindell {

class HostRelay : public Host {
 public:
  explicit HostRelay(Host& inner) : inner_(inner) {}

  std::int64_t now() override { return inner_.now(); }
  void waitUntil(std::int64_t t) override { inner_.waitUntil(t); }
  void pollInput(std::int64_t t, KeySink& keys) override { inner_.pollInput(t, keys); }
  void present(const Screen& screen) override { inner_.present(screen); }
  void setDisplay(Display display) override { inner_.setDisplay(display); }
  void terminal(std::string_view text) override { inner_.terminal(text); }
  void showSoundOff(bool off) override { inner_.showSoundOff(off); }
  void errorLine(std::string_view text) override { inner_.errorLine(text); }
  std::int64_t frameMicros() override { return inner_.frameMicros(); }
  void attached(const Screen& screen) override { inner_.attached(screen); }
  double startTimeOfDay() override { return inner_.startTimeOfDay(); }
  bool startAudio(AudioPull& pull) override { return inner_.startAudio(pull); }
  void stopAudio() override { inner_.stopAudio(); }
  void musicPlayed(std::int64_t at, std::string_view music) override { inner_.musicPlayed(at, music); }
  void toneStarted(std::int64_t at, int hz, std::int64_t duration) override { inner_.toneStarted(at, hz, duration); }

 protected:
  Host& inner() { return inner_; }

 private:
  Host& inner_;
};

}  // namespace brindell
