#include "platform/host/sdl/sdl_audio.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace brindell {

namespace {

// About 43 ms at 48 kHz: the device wakes 23 times a second, and the
// speaker plays far enough behind the clock for a whole buffer.
constexpr Uint16 kBufferFrames = 2048;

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

SdlAudio::SdlAudio(AudioPull& pull, const HostClock& clock) : pull_(pull), clock_(clock) {
  const QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  initialised_ = true;

  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kBufferFrames;
  want.callback = &SdlAudio::fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  // SDL converts channels and format for us; only the rate is the device's,
  // and the machine is told it.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) return;
  rate_ = have.freq;
  rest(true);  // opened paused: nothing sounds yet
}

SdlAudio::~SdlAudio() {
  // Closing waits for the device's thread, which a held lock would stop for
  // ever; it also waits for a running callback, so the pull is not used
  // afterwards.
  rest(false);
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A paused device's thread goes on feeding the driver silence, a buffer at a
// time; holding the device's lock as well stops it where it would call back,
// so a resting device costs nothing. Letting go, it calls back at once.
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

void SdlAudio::fill(void* self, Uint8* stream, int bytes) {
  auto& audio = *static_cast<SdlAudio*>(self);
  const int frames = bytes / static_cast<int>(sizeof(float));
  audio.pull_.render(reinterpret_cast<float*>(stream), frames, audio.rate_, audio.clock_.now());
}

}  // namespace brindell
