#pragma once
// How a host that sleeps on its window system's event queue waits for a
// moment: until the machine's moment or one of its own if that is sooner (a
// note in the title to take back, a sound device to rest). An event wait
// counts whole milliseconds and may not end late, so it gets the whole
// milliseconds left and the rest is slept precisely. A short wait is slept
// at once: waking from an event wait costs more than the key it might
// bring a few milliseconds sooner, which the next poll collects anyway.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace brindell {

inline constexpr std::int64_t kShortestEventWaitMicros = 20'000;

struct WakePlan {
  std::int64_t at;  // host time to be awake again
  int eventMillis;  // how long to wait for events first; 0: sleep to `at`
};

inline WakePlan planWake(std::int64_t now, std::int64_t machineAt,
                         std::initializer_list<std::optional<std::int64_t>> own) {
  std::int64_t at = machineAt;
  for (const auto& moment : own)
    if (moment) at = std::min(at, *moment);
  if (at - now < kShortestEventWaitMicros) return {at, 0};
  return {at, static_cast<int>(std::min<std::int64_t>((at - now) / 1000, 1'000'000))};
}

}  // namespace brindell
