#pragma once
// A real host's clock: microseconds on the steady clock since the host
// started, a precise sleep to a moment on it, and the time of day it
// started at.
#include <chrono>
#include <cstdint>
#include <ctime>

namespace brindell {

class HostClock {
 public:
  HostClock();

  std::int64_t now() const;
  void sleepUntil(std::int64_t t) const;
  // Seconds since midnight at host time 0.
  double startTimeOfDay() const { return startTimeOfDay_; }

 private:
  std::chrono::steady_clock::time_point start_;
  double startTimeOfDay_ = 0;
};

}  // namespace brindell
