/*
 * Pulls the speaker's sound in step with the virtual clock and keeps it as samples for a WAV file.
 * The number of samples held is the position in time, so renderUntil() and fadeOut() start where
 * the last call ended. Both do nothing after stopAudio(), so the fade must come before it.
 */
#include "sound_record.h"

#include "platform/speaker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

#include "platform/square_voice.h"

namespace brindell {

// Full scale is 32767 both ways: -1.0 gives -32767, and 1.5 is clamped to 32767.
std::int16_t SoundRecord::pcm16(float sample) {
  return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

void SoundRecord::renderUntil(std::int64_t micros) {
  if (!pull_) return;
  // 1,000,000 gives 48,000 samples; a time below zero counts as 0, and part of a sample waits for
  // a later call.
  const auto want = static_cast<std::size_t>(std::max<std::int64_t>(micros, 0) * kRate / 1'000'000);
  if (want <= samples_.size()) return;
  buffer_.resize(want - samples_.size());
  // Heard as the clock plays them: the speaker's follow time is taken back.
  const auto from = static_cast<std::int64_t>(samples_.size()) * 1'000'000 / kRate;
  pull_->render(buffer_.data(), static_cast<int>(buffer_.size()), kRate, from + Speaker::kFollowMicros);
  for (float s : buffer_) samples_.push_back(pcm16(s));
}

void SoundRecord::fadeOut() {
  if (!pull_) return;
  const int length = SquareVoice::rampSamples(kRate);
  buffer_.resize(static_cast<std::size_t>(length));
  const auto from = static_cast<std::int64_t>(samples_.size()) * 1'000'000 / kRate;
  pull_->render(buffer_.data(), length, kRate, from + Speaker::kFollowMicros);
  std::size_t sounding = 0;
  for (int i = 0; i < length; ++i) {
    float& s = buffer_[static_cast<std::size_t>(i)];
    s = static_cast<float>(s * SquareVoice::rampGain(length - 1 - i, length));
    // Ends one past the last nonzero sample, so trailing silence is dropped but zeros between
    // sounds stay.
    if (pcm16(s) != 0) sounding = static_cast<std::size_t>(i) + 1;
  }
  for (std::size_t i = 0; i < sounding; ++i) samples_.push_back(pcm16(buffer_[i]));
}

namespace {

// Low byte first whatever the host's order, as WAV needs: 0xBB80 goes out as 80 BB.
void put16(std::ofstream& out, std::uint16_t v) {
  const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
  out.write(b, 2);
}
void put32(std::ofstream& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xffff));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

bool SoundRecord::writeWav(const std::filesystem::path& file) const {
  std::ofstream out(file, std::ios::binary);
  if (!out) return false;
  const auto bytes = static_cast<std::uint32_t>(samples_.size() * 2);
  out.write("RIFF", 4);
  // Counts what follows this field: 36 bytes of header, then the samples.
  put32(out, 36 + bytes);
  out.write("WAVEfmt ", 8);
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, kRate);
  put32(out, kRate * 2);
  put16(out, 2);
  put16(out, 16);
  out.write("data", 4);
  put32(out, bytes);
  for (std::int16_t s : samples_) put16(out, static_cast<std::uint16_t>(s));
  return static_cast<bool>(out);
}

}  // namespace brindell
