#pragma once
// A host that passes every call on to another host; tools that wrap a host
// (to time its sound, or to mix in a test tone) override only what they change.
#include "machine/host.h"

namespace brindell {

class HostRelay : public Host {
 public:
  explicit HostRelay(Host& inner) : inner_(inner) {}
  // A relay is never copied: a relay of a relay is made on it as a Host.
  HostRelay(const HostRelay&) = delete;
  HostRelay& operator=(const HostRelay&) = delete;

  std::int64_t now() override { return inner_.now(); }
  void waitUntil(std::int64_t t) override { inner_.waitUntil(t); }
  void pollInput(const Meeting& meeting, KeySink& keys) override { inner_.pollInput(meeting, keys); }
  void present(const Screen& screen) override { inner_.present(screen); }
  void setDisplay(Display display) override { inner_.setDisplay(display); }
  void terminal(std::string_view text) override { inner_.terminal(text); }
  void errorLine(std::string_view text) override { inner_.errorLine(text); }
  std::int64_t frameMicros() override { return inner_.frameMicros(); }
  void attach(Machine& machine) override { inner_.attach(machine); }
  void detach(Machine& machine) override { inner_.detach(machine); }
  MachineListener* listener() override { return inner_.listener(); }
  double startTimeOfDay() override { return inner_.startTimeOfDay(); }
  bool startAudio(AudioPull& pull) override { return inner_.startAudio(pull); }
  void stopAudio() override { inner_.stopAudio(); }

 protected:
  Host& inner() { return inner_; }

 private:
  Host& inner_;
};

}  // namespace brindell
