/*
 * Holds the device object from start to stop and passes it the decisions of rest_; without one,
 * keep and wake do nothing.
 */
#include "platform/host/sdl/sdl_sound.h"

#include <SDL.h>

#include "platform/host/sdl/sdl_audio.h"

namespace brindell {

// Defined here, where SdlAudio is complete, as unique_ptr's deleter requires.
SdlSound::SdlSound() = default;
SdlSound::~SdlSound() = default;

int SdlSound::start(AudioPull& pull, const HostClock& clock) {
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Brindell");
  pull_ = &pull;
  audio_ = std::make_unique<SdlAudio>(pull, clock);
  // Dropping it at rate 0 lets the later calls test audio_ alone.
  if (audio_->rate() == 0) audio_.reset();
  return audio_ ? audio_->rate() : 0;
}

void SdlSound::stop() { audio_.reset(); }

void SdlSound::keep(std::int64_t t) {
  if (audio_) audio_->rest(rest_.update(t, pull_->idle()));
}

void SdlSound::wake(std::int64_t t) {
  if (!audio_) return;
  rest_.wake(t);
  audio_->rest(false);
}

std::optional<std::int64_t> SdlSound::restAt() const { return audio_ ? rest_.restAt() : std::nullopt; }

}  // namespace brindell
