#pragma once
// How a sound device that plays queued samples is fed from the machine's
// stream: with everything known to sound up to a short lead past the clock,
// so that it never waits on the clock for a note it knows and the host
// need not wake for every buffer it plays. Where the device plays the
// stream against the clock is told by what it still holds; once it has
// drifted more than a little either way, the drift is taken up in the next
// silence. While the machine rests its clock stands still, so the clock is
// read off the host's, from the moment the two last met.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "machine/host.h"

namespace brindell {

class SoundFeed {
 public:
  static constexpr std::int64_t kLeadMicros = 200'000;
  static constexpr std::int64_t kDriftMicros = 15'000;

  // A device fed from a thread that may stall for longer (a page's) is
  // given a longer lead.
  explicit SoundFeed(std::int64_t leadMicros = kLeadMicros) : lead_(leadMicros) {}

  static constexpr std::int64_t samplesIn(std::int64_t micros) { return micros * AudioPull::kRate / 1'000'000; }
  static constexpr std::int64_t microsIn(std::int64_t samples) { return samples * 1'000'000 / AudioPull::kRate; }

  // The machine met the host at host time t, its clock where `place` says.
  void met(std::int64_t t, const AudioPull::Place& place) { base_ = t - microsIn(place.clock); }

  // The clock's sample at host time now.
  std::int64_t clockAt(std::int64_t now, const AudioPull::Place& place) const {
    return base_ ? std::max(place.clock, samplesIn(now - *base_)) : place.clock;
  }

  // What to ask of the stream at host time now, for a device holding `held`
  // samples it has not played, with room for `room` more.
  AudioPull::Ask ask(std::int64_t now, const AudioPull::Place& place, std::int64_t held, int room) const {
    const std::int64_t clock = clockAt(now, place);
    // How far the next sample the device takes lies behind the clock.
    const std::int64_t behind = clock - (place.made - held);
    AudioPull::Ask a;
    a.most = room;
    a.until = clock + samplesIn(lead_);
    if (behind > samplesIn(kDriftMicros) || behind < -samplesIn(kDriftMicros)) a.takeUp = behind;
    return a;
  }

  // When to feed the device again, after a feed that left it holding `held`:
  // only when the lead, not the music, ended the feed, half way through it.
  std::optional<std::int64_t> again(std::int64_t now, const AudioPull::Place& place, std::int64_t held) const {
    if (place.waiting || place.made < clockAt(now, place) + samplesIn(lead_)) return std::nullopt;
    return now + std::max<std::int64_t>(microsIn(held) - lead_ / 2, lead_ / 20);
  }

 private:
  std::int64_t lead_;
  std::optional<std::int64_t> base_;  // host time at the stream's sample 0
};

}  // namespace brindell
