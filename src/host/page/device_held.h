#pragma once
// What a sound device on a thread of its own (a browser's audio worklet)
// still holds of the samples sent to it, known only from its reports of how
// many it has played, each true at a moment of the host's clock. Between
// reports it is taken to play on at the stream's rate while it holds any:
// from the last report, or from the moment samples reach it empty, since it
// starts on them then. While it is stopped (its context suspended) it plays
// nothing, and the count stands still.
#include <algorithm>
#include <cstdint>

#include "host/live/sound_feed.h"

namespace brindell {

class DeviceHeld {
 public:
  // n samples sent at host time t.
  void sent(std::int64_t t, std::int64_t n) {
    if (held(t) == 0) base_ = {sent_, t};
    sent_ += n;
  }
  // The device had played `played` of them by host time t; a report older
  // than what is known already is stale (it crossed samples sent to an
  // empty device).
  void reported(std::int64_t played, std::int64_t t) {
    if (t >= base_.at) base_ = {std::min(played, sent_), t};
  }
  // Whether the device plays, as seen at host time t: from when it stops
  // until it plays again, the count stands still.
  void playing(std::int64_t t, bool on) {
    if (on == stopped_) base_ = {sent_ - held(t), t};
    stopped_ = !on;
  }
  std::int64_t held(std::int64_t t) const {
    const std::int64_t unplayed = sent_ - base_.played;
    if (stopped_) return unplayed;
    return std::clamp(unplayed - SoundFeed::samplesIn(t - base_.at), std::int64_t{0}, unplayed);
  }
  // Emptied at host time t: it starts counting again.
  void clear(std::int64_t t) {
    sent_ = 0;
    base_ = {0, t};
  }

 private:
  struct Count {
    std::int64_t played = 0;
    std::int64_t at = 0;
  };
  std::int64_t sent_ = 0;
  Count base_;
  bool stopped_ = true;
};

}  // namespace brindell
