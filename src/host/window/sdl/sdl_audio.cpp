#include "host/window/sdl/sdl_audio.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "machine/host.h"

namespace brindell {

namespace {

// Sound libraries print pages of complaints on a computer without a sound
// card; having no sound is normal here, so their stderr is muted while the
// device is looked for.
class QuietStderr {
 public:
  QuietStderr() {
#if !defined(_WIN32)
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
#endif
  }
  ~QuietStderr() {
#if !defined(_WIN32)
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
#endif
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

SdlAudio::SdlAudio() {
  const QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  initialised_ = true;

  SDL_AudioSpec want{};
  want.freq = AudioPull::kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kBufferFrames;
  want.callback = nullptr;  // samples are queued
  SDL_AudioSpec have{};
  // Whatever the device takes, SDL converts to it: the samples queued are
  // the stream's own, as a replay writes them.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) return;
  // It starts at once, playing silence: the first start of a device's
  // thread and stream is slow (some 80 ms), and a key's first click
  // should not wait for it. It rests a moment later.
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
  // Closing waits for the device's thread, which a held lock would stop for
  // ever.
  rest(false);
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::int64_t SdlAudio::queued() const {
  return device_ == 0 ? 0 : static_cast<std::int64_t>(SDL_GetQueuedAudioSize(device_) / sizeof(float));
}

void SdlAudio::queue(const float* samples, int count) {
  if (device_ != 0 && count > 0) SDL_QueueAudio(device_, samples, static_cast<Uint32>(count) * sizeof(float));
}

void SdlAudio::clear() {
  if (device_ != 0) SDL_ClearQueuedAudio(device_);
}

// A paused device's thread goes on feeding the driver silence, a buffer at a
// time; holding the device's lock as well stops it where it would take from
// the queue, so a resting device costs nothing. Letting go, it takes what
// was queued at once.
void SdlAudio::rest(bool resting) {
  if (device_ == 0 || resting == resting_) return;
  resting_ = resting;
  if (resting) {
    SDL_PauseAudioDevice(device_, 1);
    SDL_LockAudioDevice(device_);
  } else {
    SDL_PauseAudioDevice(device_, 0);
    SDL_UnlockAudioDevice(device_);
  }
}

}  // namespace brindell
