#pragma once
// When a sound device may rest: once nothing has been queued or sounding for
// a while, so that a run of clicks does not stop and start it, and until the
// next music string. It starts resting, since nothing sounds at start.
#include <cstdint>
#include <optional>

namespace brindell {

class SoundRest {
 public:
  static constexpr std::int64_t kAfterMicros = 1'000'000;

  // At host time t the queue was seen idle or not; returns whether the
  // device should rest now.
  bool update(std::int64_t t, bool idle) {
    if (!idle) {
      quietSince_.reset();
      resting_ = false;
    } else if (!resting_) {
      if (!quietSince_) quietSince_ = t;
      resting_ = t - *quietSince_ >= kAfterMicros;
    }
    return resting_;
  }
  // A music string starts at t: the device runs at once.
  void wake(std::int64_t t) {
    resting_ = false;
    quietSince_ = t;
  }
  bool resting() const { return resting_; }
  // When the device will rest if nothing more is played, while it runs idle.
  std::optional<std::int64_t> restAt() const {
    if (resting_ || !quietSince_) return std::nullopt;
    return *quietSince_ + kAfterMicros;
  }

 private:
  bool resting_ = true;
  std::optional<std::int64_t> quietSince_;
};

}  // namespace brindell
