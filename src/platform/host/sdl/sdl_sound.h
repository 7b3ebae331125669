#pragma once
// The sound device and its rest: it rests once nothing has sounded for a
// second (SoundRest), and the next music string wakes it at once.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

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

  // Pulls from `pull` by the host's clock: the device's rate, 0 without
  // one. The device opens once and stays open from machine to machine (an
  // undo, a redo), which hand it over in a moment.
  int start(AudioPull& pull, const HostClock& clock);
  // The machine goes: what it was sounding fades out, as a note's end does,
  // and the device plays silence, resting a while later.
  void stop();
  // The device closes, as the program ends, once a fade has played.
  void close();
  // At host time t: rests the device once the queue has been idle a while.
  void keep(std::int64_t t);
  // A music string starts at host time t.
  void wake(std::int64_t t);
  // When keep will rest the device if nothing more is played.
  std::optional<std::int64_t> restAt() const;

 private:
  // What the device pulls from: the machine of the moment, or silence.
  class Handover final : public AudioPull {
   public:
    void to(AudioPull* pull);
    // Lets the pull go, keeping the samples it would have played next,
    // faded, for the device to play before its silence.
    void release(int sampleRate, std::int64_t hostAt);
    // The fade has been played (or there was none).
    bool faded() const;
    void render(float* out, int frames, int sampleRate, std::int64_t hostAt) override;
    bool idle() const override;

   private:
    mutable std::mutex mutex_;
    AudioPull* pull_ = nullptr;
    std::vector<float> tail_;
    std::size_t played_ = 0;
  };
  Handover handover_;
  std::unique_ptr<SdlAudio> audio_;
  const HostClock* clock_ = nullptr;
  bool tried_ = false;
  SoundRest rest_;
};

}  // namespace brindell
