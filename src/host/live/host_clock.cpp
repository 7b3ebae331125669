/*
 * Reads the wall clock once, for the time of day, so later changes to it leave now() and
 * sleepUntil() alone, as both count from start_.
 */
#include "host/live/host_clock.h"

#include <thread>

#include "system/os.h"

namespace brindell {

HostClock::HostClock() {
  const auto wall = std::chrono::system_clock::now();
  start_ = std::chrono::steady_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
  const std::tm t = os::localTime(seconds);
  // Whether to_time_t truncates or rounds, the signed remainder corrects it: 01:02:03.5 gives
  // 3723.5.
  const double fraction = std::chrono::duration<double>(wall - std::chrono::system_clock::from_time_t(seconds)).count();
  startTimeOfDay_ = t.tm_hour * 3600.0 + t.tm_min * 60.0 + t.tm_sec + fraction;
}

std::int64_t HostClock::now() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
}

void HostClock::sleepUntil(std::int64_t t) const {
  std::this_thread::sleep_until(start_ + std::chrono::microseconds(t));
}

}  // namespace brindell
