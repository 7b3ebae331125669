#pragma once
// The sound device, pulling mono samples from the machine on SDL's audio
// thread, stamped with the host's clock so that the speaker can follow the
// machine's. With no device, or one that will not open, it stays silent and
// says so by a rate of 0.
#include <SDL.h>

#include "platform/host.h"
#include "platform/host/common/host_clock.h"

namespace brindell {

class SdlAudio {
 public:
  SdlAudio(AudioPull& pull, const HostClock& clock);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Samples per second of the open device, 0 without one.
  int rate() const { return rate_; }
  // A resting device's thread stands still; it opens resting. On the
  // program's thread only.
  void rest(bool resting);
  bool resting() const { return resting_; }

 private:
  static void fill(void* self, Uint8* stream, int bytes);

  AudioPull& pull_;
  const HostClock& clock_;
  bool initialised_ = false;
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 0;
  bool resting_ = false;
};

}  // namespace brindell
