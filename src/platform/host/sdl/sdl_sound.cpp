#include "platform/host/sdl/sdl_sound.h"

#include <SDL.h>

#include <algorithm>

#include "platform/host/common/host_clock.h"
#include "platform/host/sdl/sdl_audio.h"
#include "platform/square_voice.h"

namespace brindell {

namespace {
// Enough for the device to come round to the fade through its buffer.
constexpr int kMostFadeWaitMs = 200;
}  // namespace

// Defined here, where SdlAudio is complete, as unique_ptr's deleter requires.
SdlSound::SdlSound() = default;
SdlSound::~SdlSound() = default;

void SdlSound::Handover::to(AudioPull* pull) {
  std::lock_guard lock(mutex_);
  pull_ = pull;
  tail_.clear();
  played_ = 0;
}

void SdlSound::Handover::release(int sampleRate, std::int64_t hostAt) {
  std::lock_guard lock(mutex_);
  if (!pull_) return;  // let go already: its fade stays as it is
  tail_.clear();
  played_ = 0;
  if (sampleRate > 0) {
    const int length = SquareVoice::rampSamples(sampleRate);
    tail_.resize(static_cast<std::size_t>(length));
    pull_->render(tail_.data(), length, sampleRate, hostAt);
    for (int i = 0; i < length; ++i)
      tail_[static_cast<std::size_t>(i)] *= static_cast<float>(SquareVoice::rampGain(length - 1 - i, length));
  }
  pull_ = nullptr;
}

bool SdlSound::Handover::faded() const {
  std::lock_guard lock(mutex_);
  return played_ >= tail_.size();
}

void SdlSound::Handover::render(float* out, int frames, int sampleRate, std::int64_t hostAt) {
  std::lock_guard lock(mutex_);
  if (pull_) return pull_->render(out, frames, sampleRate, hostAt);
  const auto count = static_cast<std::size_t>(std::max(frames, 0));
  const std::size_t fade = std::min(count, tail_.size() - played_);
  std::copy_n(tail_.begin() + static_cast<std::ptrdiff_t>(played_), fade, out);
  played_ += fade;
  std::fill(out + fade, out + count, 0.0f);
}

bool SdlSound::Handover::idle() const {
  std::lock_guard lock(mutex_);
  return !pull_ || pull_->idle();
}

int SdlSound::start(AudioPull& pull, const HostClock& clock) {
  clock_ = &clock;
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
  if (audio_ && clock_) handover_.release(audio_->rate(), clock_->now());
  else handover_.to(nullptr);
  rest_ = {};  // rests once the fade has had its second
}

void SdlSound::close() {
  if (audio_ && clock_) handover_.release(audio_->rate(), clock_->now());
  // A running device is given the time of a few of its buffers to come
  // round to the fade; one at rest plays nothing.
  if (audio_ && !audio_->resting())
    for (int waited = 0; !handover_.faded() && waited < kMostFadeWaitMs; waited += 2) SDL_Delay(2);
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
