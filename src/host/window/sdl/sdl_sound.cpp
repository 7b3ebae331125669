#include "host/window/sdl/sdl_sound.h"

#include <SDL.h>

#include <algorithm>

#include "host/live/host_clock.h"
#include "host/window/sdl/sdl_audio.h"
#include "machine/square_voice.h"

namespace brindell {

namespace {
// Enough for the device to come round to the fade through its buffers.
constexpr int kMostFadeWaitMs = 200;
// A feed makes at most the lead and the drift it may take up.
constexpr int kMostMade = static_cast<int>(SoundFeed::samplesIn(SoundFeed::kLeadMicros + 2 * SoundFeed::kDriftMicros));
}  // namespace

SdlSound::SdlSound() = default;
SdlSound::~SdlSound() = default;

bool SdlSound::start(AudioPull& pull, const HostClock& clock) {
  clock_ = &clock;
  pull_ = &pull;
  if (!tried_) {
    tried_ = true;
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Brindell");
    audio_ = std::make_unique<SdlAudio>();
    if (!audio_->open()) audio_.reset();
    else rest_.wake(clock.now());  // it runs a second before it rests
  }
  return audio_ != nullptr;
}

void SdlSound::met(std::int64_t t) {
  if (pull_) feed_.met(t, pull_->place());
}

void SdlSound::keep(std::int64_t t) {
  feedAt_.reset();
  if (!audio_) return;
  std::int64_t held = audio_->queued();
  if (pull_) {
    const AudioPull::Place place = pull_->place();
    made_.resize(kMostMade);
    const int n = pull_->render(made_.data(), feed_.ask(t, place, held, kMostMade));
    if (n > 0) {
      audio_->queue(made_.data(), n);
      held += n;
      sent_.insert(sent_.end(), made_.begin(), made_.begin() + n);
    }
    feedAt_ = feed_.again(t, pull_->place(), held);
  }
  // What the device has taken is played, or as good as played.
  if (static_cast<std::int64_t>(sent_.size()) > held)
    sent_.erase(sent_.begin(), sent_.end() - static_cast<std::ptrdiff_t>(held));
  // Fed first, then woken: it takes the first samples at once.
  audio_->rest(rest_.update(t, held == 0 && (!pull_ || pull_->idle())));
}

std::optional<std::int64_t> SdlSound::dueAt() const {
  if (!audio_) return std::nullopt;
  const auto rest = rest_.restAt();
  if (!feedAt_) return rest;
  return rest ? std::min(*rest, *feedAt_) : feedAt_;
}

// In place of what is queued, the samples the device would have played
// next, faded out.
void SdlSound::fade() {
  if (audio_->resting()) return;
  const SdlAudio::Hold hold(*audio_);
  const auto held = static_cast<std::size_t>(audio_->queued());
  const auto length = static_cast<std::size_t>(SquareVoice::rampSamples(AudioPull::kRate));
  std::vector<float> tail(sent_.end() - static_cast<std::ptrdiff_t>(std::min(held, sent_.size())), sent_.end());
  tail.resize(std::min(tail.size(), length));
  if (tail.size() < length && pull_) {
    // The stream goes on past what was queued: the note sounding then.
    const std::size_t have = tail.size();
    tail.resize(length, 0.0f);
    AudioPull::Ask ask;
    ask.most = static_cast<int>(length - have);
    ask.until = pull_->place().made + ask.most;
    ask.silence = true;
    pull_->render(tail.data() + have, ask);
  }
  SquareVoice::fadeOut(tail, AudioPull::kRate);
  audio_->clear();
  audio_->queue(tail.data(), static_cast<int>(tail.size()));
  sent_ = tail;
}

void SdlSound::stop() {
  if (audio_ && pull_) fade();
  pull_ = nullptr;
  feedAt_.reset();
  if (clock_) rest_.wake(clock_->now());  // rests once the fade has had its second
}

void SdlSound::close() {
  if (audio_ && pull_) fade();  // else stop() has faded it
  pull_ = nullptr;
  // A running device is given the time of a few of its buffers to play
  // the fade out; one at rest plays nothing.
  if (audio_ && !audio_->resting()) {
    for (int waited = 0; audio_->queued() > 0 && waited < kMostFadeWaitMs; waited += 2) SDL_Delay(2);
    SDL_Delay(static_cast<Uint32>(2 * SdlAudio::kBufferFrames * 1000 / AudioPull::kRate));
  }
  audio_.reset();
}

}  // namespace brindell
