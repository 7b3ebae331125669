#pragma once
// How the window host spends the time between its meetings with the
// machine: how often it asks the window system for events while the program
// runs, and how it sleeps, on the window's event queue (so that a key, a
// window event or the sound device wakes it at once) or, without a window,
// plainly. planWake (wake_plan.h) chooses each sleep's moment and manner.
#include <cstdint>

#include "host/window/wake_plan.h"

namespace brindell {

class HostClock;
class SdlEvents;
class SdlWindow;

class SdlPace {
 public:
  // How far the machine runs ahead without a window to keep pace with.
  static constexpr std::int64_t kNoWindowFrameMicros = 10'000;

  SdlPace(const HostClock& clock, SdlEvents& events) : clock_(clock), events_(events) {}

  // The program polls at host time t: the window system is asked for
  // events, unless it was asked only just before.
  void poll(SdlWindow& window, std::int64_t t);
  // One sleep as planned; `window` is null when there is none.
  void sleep(const WakePlan& plan, SdlWindow* window);

 private:
  const HostClock& clock_;
  SdlEvents& events_;
  std::int64_t nextPump_ = 0;
};

}  // namespace brindell
