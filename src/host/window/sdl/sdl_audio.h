#pragma once
// The sound device: the stream's mono samples, queued by the program's
// thread at the stream's rate (SDL converts them for the device if it must),
// played by SDL's thread in buffers of kBufferFrames. With no device, or one
// that will not open, it stays silent and says so by open().
#include <SDL.h>

#include <cstdint>

namespace brindell {

class SdlAudio {
 public:
  // 10 ms at 48 kHz: a key's click is heard about as soon as the
  // device can play anything, and while music plays SDL's thread wakes 94
  // times a second, copying samples already made.
  static constexpr int kBufferFrames = 480;

  SdlAudio();
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool open() const { return device_ != 0; }
  // Samples queued that the device has not taken yet.
  std::int64_t queued() const;
  void queue(const float* samples, int count);
  // What is queued goes, unplayed.
  void clear();
  // The device stands still while it rests; it opens running.
  void rest(bool resting);
  bool resting() const { return resting_; }
  // Holds SDL's thread off while the queue is read and changed as one.
  class Hold {
   public:
    explicit Hold(const SdlAudio& audio) : device_(audio.device_) { SDL_LockAudioDevice(device_); }
    ~Hold() { SDL_UnlockAudioDevice(device_); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    SDL_AudioDeviceID device_;
  };

 private:
  bool initialised_ = false;
  SDL_AudioDeviceID device_ = 0;
  bool resting_ = false;
};

}  // namespace brindell
