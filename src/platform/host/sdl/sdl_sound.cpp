#include "platform/host/sdl/sdl_sound.h"

#include <SDL.h>

#include <algorithm>

#include "platform/host/sdl/sdl_audio.h"

namespace brindell {

SdlSound::SdlSound() = default;
SdlSound::~SdlSound() = default;

void SdlSound::Handover::to(AudioPull* pull) {
  std::lock_guard lock(mutex_);
  pull_ = pull;
}

void SdlSound::Handover::render(float* out, int frames, int sampleRate, std::int64_t hostAt) {
  std::lock_guard lock(mutex_);
  if (pull_) pull_->render(out, frames, sampleRate, hostAt);
  else std::fill(out, out + std::max(frames, 0), 0.0f);
}

bool SdlSound::Handover::idle() const {
  std::lock_guard lock(mutex_);
  return !pull_ || pull_->idle();
}

int SdlSound::start(AudioPull& pull, const HostClock& clock) {
  handover_.to(&pull);
  if (!tried_) {
    tried_ = true;
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Brindell");
    audio_ = std::make_unique<SdlAudio>(handover_, clock);
    if (audio_->rate() == 0) audio_.reset();
  }
  return audio_ ? audio_->rate() : 0;
}

void SdlSound::stop() {
  handover_.to(nullptr);
  rest_ = {};
  if (audio_) audio_->rest(true);
}

void SdlSound::close() {
  handover_.to(nullptr);
  audio_.reset();
}

void SdlSound::keep(std::int64_t t) {
  if (audio_) audio_->rest(rest_.update(t, handover_.idle()));
}

void SdlSound::wake(std::int64_t t) {
  if (!audio_) return;
  rest_.wake(t);
  audio_->rest(false);
}

std::optional<std::int64_t> SdlSound::restAt() const { return audio_ ? rest_.restAt() : std::nullopt; }

}  // namespace brindell
