#include "host/window/sdl/sdl_pace.h"

#include "host/live/host_clock.h"
#include "host/window/sdl/sdl_events.h"

namespace brindell {

namespace {

// Asking every batch costs a noticeable share of the idle CPU; a few
// milliseconds more between a key press and its arrival are far below what
// anyone can notice.
constexpr std::int64_t kPumpMicros = 4'000;

}  // namespace

void SdlPace::poll(SdlWindow& window, std::int64_t t) {
  if (t < nextPump_) return;
  nextPump_ = t + kPumpMicros;
  events_.pump(window);
}

void SdlPace::sleep(const WakePlan& plan, SdlWindow* window) {
  if (window && plan.eventMillis > 0) events_.wait(*window, plan.eventMillis);
  else clock_.sleepUntil(plan.at);
}

}  // namespace brindell
