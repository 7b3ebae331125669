#pragma once
// The sound device, fed on the program's thread whenever the host is awake
// (SoundFeed), and its rest: it rests once nothing has sounded for a second
// (SoundRest), and the next note wakes it as it is queued.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/live/sound_feed.h"
#include "host/live/sound_rest.h"
#include "machine/host.h"

namespace brindell {

class HostClock;
class SdlAudio;

class SdlSound {
 public:
  SdlSound();
  ~SdlSound();
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;

  // Plays `pull`'s stream, true with a device. The device opens once and
  // stays open from machine to machine (an undo, a redo), which hand it
  // over in a moment.
  bool start(AudioPull& pull, const HostClock& clock);
  // The machine goes: what it was sounding fades out, as a note's end does.
  void stop();
  // The device closes, as the program ends, once a fade has played.
  void close();
  // The machine met the host at host time t.
  void met(std::int64_t t);
  // At host time t: feeds the device what the stream has made since, and
  // rests it once it has been idle a while.
  void keep(std::int64_t t);
  // A music string starts at host time t: the device does not rest.
  void wake(std::int64_t t) { rest_.wake(t); }
  // When keep is next due of its own accord: to feed the device, or to
  // rest it.
  std::optional<std::int64_t> dueAt() const;

 private:
  void fade();

  std::unique_ptr<SdlAudio> audio_;
  AudioPull* pull_ = nullptr;
  const HostClock* clock_ = nullptr;
  bool tried_ = false;
  SoundFeed feed_;
  SoundRest rest_;
  std::optional<std::int64_t> feedAt_;
  std::vector<float> made_;  // a feed's samples
  std::vector<float> sent_;  // the last samples queued, as far back as the device may not have played them
};

}  // namespace brindell
