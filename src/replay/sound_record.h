#pragma once
// The replay's sound device: it takes the speaker's stream on the virtual
// clock, as the window takes it on the real one, so the samples are the
// ones the window host plays, at 48 kHz from the machine's start, with
// every silence as long as the clock made it. They go, as they are made, to a mono 16-bit WAV
// file or wherever the caller wants them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "machine/host_relay.h"
#include "system/output_file.h"

namespace brindell {

class SoundRecord final : public HostRelay {
 public:
  static constexpr int kRate = AudioPull::kRate;
  using Sink = std::function<void(std::span<const std::int16_t>)>;

  using HostRelay::HostRelay;

  // With no sink the machine's sound goes to the host beneath.
  void onSamples(Sink sink) { sink_ = std::move(sink); }
  bool startAudio(AudioPull& pull) override {
    if (!sink_) return HostRelay::startAudio(pull);
    pull_ = &pull;
    return true;
  }
  void stopAudio() override {
    if (!sink_) HostRelay::stopAudio();
    pull_ = nullptr;
  }
  // The machine meets its host at each of its batches: the samples up to
  // that moment are taken first, as a device would have played them.
  void pollInput(const Meeting& meeting, KeySink& keys) override {
    renderUntil(meeting.at);
    HostRelay::pollInput(meeting, keys);
  }
  void renderUntil(std::int64_t micros);
  // The run ends: a note still sounding fades out as a note's end does.
  void fadeOut();

  // A device sample as the WAV file holds it.
  static std::int16_t pcm16(float sample);

 private:
  AudioPull* pull_ = nullptr;
  Sink sink_;
  std::uint64_t rendered_ = 0;
  std::vector<float> buffer_;
  std::vector<std::int16_t> pcm_;
};

// A mono 16-bit WAV file at SoundRecord's rate, written as the samples come
// so that memory stays the same however long the run. A file is written
// whole or not at all (OutputFile) and gets its sizes once the samples are
// all in; a pipe or a device, which cannot go back, is given the sizes of a
// stream whose length is not known (0xFFFFFFFF).
class WavFile {
 public:
  // As many as the header's 32-bit sizes can count: 12 h 25 min.
  static constexpr std::uint64_t kMostSamples = (0xFFFF'FFFFull - 36) / 2;

  bool open(const std::filesystem::path& file);
  bool add(std::span<const std::int16_t> samples);
  // False, leaving no file, when any of it could not be written.
  bool finish();
  // Why it failed.
  const std::string& reason() const { return reason_.empty() ? out_.reason() : reason_; }

 private:
  OutputFile out_;
  std::uint64_t samples_ = 0;
  std::vector<unsigned char> bytes_;
  std::string reason_;
};

}  // namespace brindell
