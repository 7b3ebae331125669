#pragma once
// The replay's sound device: it pulls the speaker on the virtual clock, as
// a real device pulls it on the real one, so the samples are the ones the
// window host plays, at 48 kHz from the machine's start, without the
// window's short delay. Written as a mono 16-bit WAV file.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/host_relay.h"

namespace brindell {

class SoundRecord final : public HostRelay {
 public:
  static constexpr int kRate = 48'000;

  using HostRelay::HostRelay;

  int startAudio(AudioPull& pull) override {
    pull_ = &pull;
    return kRate;
  }
  void stopAudio() override { pull_ = nullptr; }
  // The machine meets its host at each of its batches: the samples up to
  // that moment are pulled first, as a device would have played them.
  void pollInput(std::int64_t t, KeySink& keys) override {
    renderUntil(t);
    HostRelay::pollInput(t, keys);
  }
  void renderUntil(std::int64_t micros);
  // Ends the recording as a note ends: whatever still sounds fades out over
  // the voice's ramp instead of stopping at full level. After silence it adds
  // nothing.
  void fadeOut();

  const std::vector<std::int16_t>& samples() const { return samples_; }
  // A device sample as the WAV file holds it.
  static std::int16_t pcm16(float sample);
  bool writeWav(const std::filesystem::path& file) const;

 private:
  AudioPull* pull_ = nullptr;
  std::vector<std::int16_t> samples_;
  std::vector<float> buffer_;
};

}  // namespace brindell
