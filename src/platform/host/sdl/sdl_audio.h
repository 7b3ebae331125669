#pragma once
// The sound device, pulling mono samples from the machine on SDL's audio
// thread. With no device, or one that will not open, it stays silent and
// says so by a rate of 0. When the machine's queue runs low it wakes the
// program's thread with an SDL_USEREVENT.
#include <SDL.h>

#include "platform/host.h"

namespace brindell {

class SdlAudio {
 public:
  explicit SdlAudio(AudioPull& pull);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Samples per second of the open device, 0 without one.
  int rate() const { return rate_; }
  // A resting device's thread stands still; it opens resting. On the
  // program's thread only.
  void rest(bool resting);

 private:
  static void fill(void* self, Uint8* stream, int bytes);

  AudioPull& pull_;
  bool initialised_ = false;
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 0;
  bool resting_ = false;
};

}  // namespace brindell
