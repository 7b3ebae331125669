/*
 * Turns the speaker's stream into 16-bit samples in step with a microsecond clock and stores such
 * samples as a WAV file. The recording half does nothing until audio has started with a sink set;
 * from then a running count of samples since the start decides how many are still owed, and each
 * block goes to the sink. The file half is called as open, add, finish: a header with unknown
 * sizes goes first, the samples follow, and a seekable output gets its true sizes at the end.
 */
#include "replay/sound_record.h"

#include "machine/square_voice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace brindell {

namespace {

// At most a second's samples are pulled at a time.
constexpr std::uint64_t kMostAtOnce = SoundRecord::kRate;

// WAV numbers are little-endian, so the bytes are placed by hand whatever the host's order: 0x1234
// becomes 34 12.
void put16(unsigned char* at, std::uint16_t v) {
  at[0] = static_cast<unsigned char>(v & 0xff);
  at[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* at, std::uint32_t v) {
  put16(at, static_cast<std::uint16_t>(v & 0xffff));
  put16(at + 2, static_cast<std::uint16_t>(v >> 16));
}

// The 44-byte header of a file of `dataBytes` bytes of samples.
std::array<unsigned char, 44> header(std::uint32_t riffBytes, std::uint32_t dataBytes) {
  std::array<unsigned char, 44> h{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  put32(&h[4], riffBytes);
  put32(&h[16], 16);
  put16(&h[20], 1);  // PCM
  put16(&h[22], 1);  // mono
  put32(&h[24], SoundRecord::kRate);
  // Bytes a second, then bytes a sample frame: one channel of two bytes.
  put32(&h[28], SoundRecord::kRate * 2);
  put16(&h[32], 2);
  put16(&h[34], 16);
  h[36] = 'd';
  h[37] = 'a';
  h[38] = 't';
  h[39] = 'a';
  put32(&h[40], dataBytes);
  return h;
}

}  // namespace

// Clamping comes first so that the cast cannot overflow. The scale is symmetric: -1.0 gives
// -32767, and 0.5 gives 16384, as halves round away from zero.
std::int16_t SoundRecord::pcm16(float sample) {
  return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

void SoundRecord::renderUntil(std::int64_t micros) {
  if (!pull_) return;
  // Counted from the start and not from the last call, so rounding down never adds up: at 48 kHz,
  // 1'500'000 microseconds want 72'000 samples in all.
  const std::uint64_t want = static_cast<std::uint64_t>(std::max<std::int64_t>(micros, 0)) * kRate / 1'000'000;
  while (rendered_ < want) {
    const auto n = static_cast<std::size_t>(std::min(want - rendered_, kMostAtOnce));
    buffer_.resize(n);
    AudioPull::Ask ask;
    ask.most = static_cast<int>(n);
    // A position in the whole stream, not the length of this block.
    ask.until = static_cast<std::int64_t>(rendered_ + n);
    ask.silence = true;
    // The clock has passed every sample asked for; should a rounding leave
    // one unmade, it is silence, and the stream keeps its length.
    const auto made = static_cast<std::size_t>(pull_->render(buffer_.data(), ask));
    std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(made), buffer_.end(), 0.0f);
    pcm_.resize(n);
    std::transform(buffer_.begin(), buffer_.end(), pcm_.begin(), pcm16);
    rendered_ += n;
    if (sink_) sink_(pcm_);
  }
}

void SoundRecord::fadeOut() {
  if (!pull_) return;
  const int length = SquareVoice::rampSamples(kRate);
  buffer_.assign(static_cast<std::size_t>(length), 0.0f);
  AudioPull::Ask ask;
  ask.most = length;
  ask.until = static_cast<std::int64_t>(rendered_) + length;
  ask.silence = true;
  pull_->render(buffer_.data(), ask);
  SquareVoice::fadeOut(buffer_, kRate);
  pcm_.resize(buffer_.size());
  std::transform(buffer_.begin(), buffer_.end(), pcm_.begin(), pcm16);
  while (!pcm_.empty() && pcm_.back() == 0) pcm_.pop_back();
  rendered_ += pcm_.size();
  if (sink_ && !pcm_.empty()) sink_(pcm_);
}

bool WavFile::open(const std::filesystem::path& file) {
  samples_ = 0;
  reason_.clear();
  if (!out_.open(file, OutputFile::Others::WriteInto)) return false;
  const auto h = header(0xFFFF'FFFFu, 0xFFFF'FFFFu);
  return out_.write(h.data(), h.size());
}

bool WavFile::add(std::span<const std::int16_t> samples) {
  if (out_.fault() != OutputFile::Fault::None || !reason_.empty()) return false;
  // Subtracting on this side cannot wrap, since samples_ never passes the limit.
  if (samples.size() > kMostSamples - samples_) {
    reason_ = "longer than a WAV file can hold";
    out_.discard();
    return false;
  }
  samples_ += samples.size();
  bytes_.resize(samples.size() * 2);
  for (std::size_t i = 0; i < samples.size(); ++i) put16(&bytes_[2 * i], static_cast<std::uint16_t>(samples[i]));
  return out_.write(bytes_.data(), bytes_.size());
}

bool WavFile::finish() {
  if (!reason_.empty()) return false;
  if (out_.seekable()) {
    // The first size counts what follows its own field, 36 header bytes and the data: 48'000
    // samples give 96'000 and 96'036. The limit in add keeps both within 32 bits.
    const auto data = static_cast<std::uint32_t>(samples_ * 2);
    const auto h = header(36 + data, data);
    if (!out_.writeAt(0, h.data(), h.size())) return false;
  }
  return out_.commit();
}

}  // namespace brindell
