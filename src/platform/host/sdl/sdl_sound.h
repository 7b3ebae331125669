#pragma once
// The sound device and its rest: it rests once nothing has sounded for a
// second (SoundRest), and the next music string wakes it at once.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/host.h"
#include "platform/host/common/sound_rest.h"

namespace brindell {

class HostClock;
class SdlAudio;

class SdlSound {
 public:
  SdlSound();
  ~SdlSound();
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;

  // Opens the device, pulling from `pull` by the host's clock: its rate, 0
  // without one.
  int start(AudioPull& pull, const HostClock& clock);
  void stop();
  // At host time t: rests the device once the queue has been idle a while.
  void keep(std::int64_t t);
  // A music string starts at host time t.
  void wake(std::int64_t t);
  // When keep will rest the device if nothing more is played.
  std::optional<std::int64_t> restAt() const;

 private:
  std::unique_ptr<SdlAudio> audio_;
  AudioPull* pull_ = nullptr;
  SoundRest rest_;
};

}  // namespace brindell
