#include "output/video/video_writer.h"

#include <opus.h>
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

#include <mkvmuxer/mkvmuxer.h>
#include "output/video/video_picture.h"
#include "system/output_file.h"

namespace brindell {

namespace {

constexpr std::int64_t kSecondNs = 1'000'000'000;
// Opus's frames: 20 ms.
constexpr int kSoundFrame = VideoWriter::kSampleRate / 50;
// The carols are a square wave, rich in harmonics: this keeps their shape.
constexpr int kSoundBitrate = 96'000;
// The show's pictures barely change from one frame to the next; what a
// frame costs is mostly the key frames, one every five seconds so that a
// player can seek.
constexpr unsigned kKeyFrameEvery = 5 * VideoWriter::kFramesPerSecond;
constexpr int kQuality = 24;  // VP9's constant-quality level, 0 (best) to 63
constexpr int kSpeed = 8;     // libvpx's real-time speed, the fastest but one
// libvpx's tiles and rows use this many threads at most.
constexpr unsigned kMostThreads = 8;

std::int64_t frameNs(std::int64_t k) { return k * kSecondNs / VideoWriter::kFramesPerSecond; }
std::int64_t sampleAt(std::int64_t micros) { return micros * VideoWriter::kSampleRate / 1'000'000; }

// The file as libwebm's muxer sees it: written whole or not at all
// (OutputFile), going back only over what is already written (the sizes
// and the index it fills in at the end).
class WebmOutput final : public mkvmuxer::IMkvWriter {
 public:
  explicit WebmOutput(OutputFile& out) : out_(out) {}
  mkvmuxer::int32 Write(const void* buffer, mkvmuxer::uint32 length) override {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::uint64_t over = 0;  // bytes that go back over the file
    if (position_ < size_) {
      over = std::min<std::uint64_t>(length, size_ - position_);
      if (!out_.writeAt(position_, bytes, over)) return -1;
    }
    if (over < length && !out_.write(bytes + over, length - over)) return -1;
    position_ += length;
    size_ = std::max(size_, position_);
    return 0;
  }
  mkvmuxer::int64 Position() const override { return static_cast<std::int64_t>(position_); }
  mkvmuxer::int32 Position(mkvmuxer::int64 position) override {
    if (!out_.seekable() || position < 0 || static_cast<std::uint64_t>(position) > size_) return -1;
    position_ = static_cast<std::uint64_t>(position);
    return 0;
  }
  bool Seekable() const override { return out_.seekable(); }
  void ElementStartNotify(mkvmuxer::uint64, mkvmuxer::int64) override {}

 private:
  OutputFile& out_;
  std::uint64_t position_ = 0, size_ = 0;
};

struct Packet {
  std::vector<unsigned char> bytes;
  std::int64_t ns = 0;
  bool key = false;
  std::int64_t discardNs = 0;  // what a player drops of its end
};

}  // namespace

struct VideoWriter::Parts {
  OutputFile out;
  WebmOutput webm{out};
  mkvmuxer::Segment segment;
  std::uint64_t videoTrack = 0, soundTrack = 0;
  std::string reason;
  bool failed = false, finished = false;

  FrameSize size;
  std::int64_t start = 0;
  std::vector<std::uint8_t> picture;  // the latest screen
  std::optional<VideoPicture> planes;
  vpx_image_t image{};
  vpx_codec_ctx_t video{};
  bool videoOpen = false;
  std::int64_t frames = 0;  // encoded so far

  OpusEncoder* opus = nullptr;
  int preSkip = 0;
  std::int64_t soundStart = 0;  // the first sample's number, counted from the machine's start
  std::int64_t heard = 0;       // samples handed over, counted so too
  std::int64_t encodedSamples = 0;
  std::vector<std::int16_t> soundFrame;
  std::deque<Packet> videoPackets, soundPackets;
  std::int64_t muxedSound = 0;  // sound packets handed to the muxer

  ~Parts() {
    if (videoOpen) vpx_codec_destroy(&video);
    if (opus) opus_encoder_destroy(opus);
  }

  bool fail(const char* why) {
    if (!failed) reason = out.fault() != OutputFile::Fault::None ? out.reason() : why;
    failed = true;
    out.discard();
    return false;
  }

  bool openVideo() {
    vpx_codec_enc_cfg_t config{};
    if (vpx_codec_enc_config_default(vpx_codec_vp9_cx(), &config, 0) != VPX_CODEC_OK) return false;
    config.g_w = static_cast<unsigned>(size.w);
    config.g_h = static_cast<unsigned>(size.h);
    config.g_timebase = {1, kFramesPerSecond};
    config.g_threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
    config.g_lag_in_frames = 0;
    config.g_pass = VPX_RC_ONE_PASS;
    config.rc_end_usage = VPX_Q;
    config.kf_mode = VPX_KF_AUTO;
    config.kf_max_dist = kKeyFrameEvery;
    if (vpx_codec_enc_init(&video, vpx_codec_vp9_cx(), &config, 0) != VPX_CODEC_OK) return false;
    videoOpen = true;
    // The encoder reads the picture's own planes.
    vpx_img_wrap(&image, VPX_IMG_FMT_I420, config.g_w, config.g_h, 1, planes->luma().data());
    image.planes[VPX_PLANE_U] = planes->blue().data();
    image.planes[VPX_PLANE_V] = planes->red().data();
    image.stride[VPX_PLANE_Y] = size.w;
    image.stride[VPX_PLANE_U] = image.stride[VPX_PLANE_V] = size.w / 2;
    return vpx_codec_control(&video, VP8E_SET_CPUUSED, kSpeed) == VPX_CODEC_OK &&
           vpx_codec_control(&video, VP8E_SET_CQ_LEVEL, kQuality) == VPX_CODEC_OK &&
           vpx_codec_control(&video, VP9E_SET_ROW_MT, 1) == VPX_CODEC_OK &&
           vpx_codec_control(&video, VP9E_SET_TILE_COLUMNS, 2) == VPX_CODEC_OK &&
           vpx_codec_control(&video, VP9E_SET_TUNE_CONTENT, VP9E_CONTENT_SCREEN) == VPX_CODEC_OK &&
           vpx_codec_control(&video, VP9E_SET_COLOR_SPACE, VPX_CS_BT_601) == VPX_CODEC_OK &&
           vpx_codec_control(&video, VP9E_SET_COLOR_RANGE, VPX_CR_STUDIO_RANGE) == VPX_CODEC_OK;
  }

  bool openSound() {
    int error = 0;
    opus = opus_encoder_create(kSampleRate, 1, OPUS_APPLICATION_AUDIO, &error);
    return error == OPUS_OK && opus_encoder_ctl(opus, OPUS_SET_BITRATE(kSoundBitrate)) == OPUS_OK &&
           opus_encoder_ctl(opus, OPUS_GET_LOOKAHEAD(&preSkip)) == OPUS_OK;
  }

  bool openTracks() {
    if (!segment.Init(&webm)) return false;
    segment.set_mode(webm.Seekable() ? mkvmuxer::Segment::kFile : mkvmuxer::Segment::kLive);
    segment.GetSegmentInfo()->set_writing_app("Brindell");
    videoTrack = segment.AddVideoTrack(size.w, size.h, 0);
    auto* track = static_cast<mkvmuxer::VideoTrack*>(segment.GetTrackByNumber(videoTrack));
    if (!track) return false;
    track->set_codec_id(mkvmuxer::Tracks::kVp9CodecId);
    track->set_frame_rate(kFramesPerSecond);
    mkvmuxer::Colour colour;
    colour.set_matrix_coefficients(mkvmuxer::Colour::kBt470bg);
    colour.set_range(mkvmuxer::Colour::kBroadcastRange);
    if (!track->SetColour(colour)) return false;
    soundTrack = segment.AddAudioTrack(kSampleRate, 1, 0);
    auto* sound = static_cast<mkvmuxer::AudioTrack*>(segment.GetTrackByNumber(soundTrack));
    if (!sound) return false;
    sound->set_codec_id(mkvmuxer::Tracks::kOpusCodecId);
    // Opus's own header: version 1, one channel, the encoder's delay (which
    // a player drops), the rate, no gain, one stream.
    std::array<unsigned char, 19> head{'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 1};
    head[10] = static_cast<unsigned char>(preSkip & 0xff);
    head[11] = static_cast<unsigned char>(preSkip >> 8);
    for (int i = 0; i < 4; ++i)
      head[static_cast<std::size_t>(12 + i)] = static_cast<unsigned char>(kSampleRate >> (8 * i));
    if (!sound->SetCodecPrivate(head.data(), head.size())) return false;
    sound->set_codec_delay(static_cast<std::uint64_t>(preSkip) * kSecondNs / kSampleRate);
    sound->set_seek_pre_roll(80'000'000);  // what Opus needs to settle after a seek
    segment.CuesTrack(videoTrack);
    return true;
  }

  bool takeVideoPackets() {
    vpx_codec_iter_t iter = nullptr;
    while (const vpx_codec_cx_pkt_t* p = vpx_codec_get_cx_data(&video, &iter)) {
      if (p->kind != VPX_CODEC_CX_FRAME_PKT) continue;
      const auto* data = static_cast<const unsigned char*>(p->data.frame.buf);
      videoPackets.push_back(
          {{data, data + p->data.frame.sz}, frameNs(p->data.frame.pts), (p->data.frame.flags & VPX_FRAME_IS_KEY) != 0});
    }
    return mux(false);
  }

  // Encodes the frames whose moments come before `until`.
  bool encodeFramesBefore(std::int64_t until) {
    bool updated = false;
    while (start + frameNs(frames) / 1000 < until) {
      if (!updated) planes->show(picture);
      updated = true;
      if (vpx_codec_encode(&video, &image, frames, 1, 0, VPX_DL_REALTIME) != VPX_CODEC_OK)
        return fail("the video encoder failed");
      ++frames;
      if (!takeVideoPackets()) return false;
    }
    return true;
  }

  bool encodeSoundFrame() {
    std::array<unsigned char, 4000> bytes{};
    const opus_int32 n = opus_encode(opus, soundFrame.data(), kSoundFrame, bytes.data(), bytes.size());
    if (n < 0) return fail("the sound encoder failed");
    soundPackets.push_back({{bytes.begin(), bytes.begin() + n}, encodedSamples * kSecondNs / kSampleRate, true});
    encodedSamples += kSoundFrame;
    soundFrame.clear();
    return mux(false);
  }

  bool addSound(std::span<const std::int16_t> samples) {
    for (const std::int16_t s : samples) {
      soundFrame.push_back(s);
      if (static_cast<int>(soundFrame.size()) == kSoundFrame && !encodeSoundFrame()) return false;
    }
    return true;
  }

  bool add(const Packet& p, std::uint64_t track) {
    const bool added =
        p.discardNs > 0
            ? segment.AddFrameWithDiscardPadding(p.bytes.data(), p.bytes.size(), p.discardNs, track,
                                                 static_cast<std::uint64_t>(p.ns), p.key)
            : segment.AddFrame(p.bytes.data(), p.bytes.size(), track, static_cast<std::uint64_t>(p.ns), p.key);
    return added || fail("the video could not be written");
  }

  // Hands the packets to the muxer in the order of their moments: a packet
  // goes once the other stream's next one is known to come no earlier. The
  // last sound packet waits for the end, which may cut it short; `all`
  // hands over every one.
  bool mux(bool all) {
    for (;;) {
      const std::int64_t nextVideo = videoPackets.empty() ? frameNs(frames) : videoPackets.front().ns;
      const std::int64_t nextSound =
          soundPackets.empty() ? encodedSamples * kSecondNs / kSampleRate : soundPackets.front().ns;
      const bool soundReady = soundPackets.size() > (all ? 0u : 1u) && (all || nextSound <= nextVideo);
      const bool videoReady = !videoPackets.empty() && (all || nextVideo < nextSound);
      if (soundReady && (!videoReady || nextSound <= nextVideo)) {
        if (!add(soundPackets.front(), soundTrack)) return false;
        soundPackets.pop_front();
        ++muxedSound;
      } else if (videoReady) {
        if (!add(videoPackets.front(), videoTrack)) return false;
        videoPackets.pop_front();
      } else {
        return true;
      }
    }
  }
};

VideoWriter::VideoWriter() : parts_(std::make_unique<Parts>()) {}
VideoWriter::~VideoWriter() = default;

bool VideoWriter::open(const std::filesystem::path& file, FrameSize source, FrameSize out, std::int64_t start) {
  parts_ = std::make_unique<Parts>();
  Parts& p = *parts_;
  if (source.w <= 0 || source.h <= 0 || out.w <= 0 || out.h <= 0 || out.w % 2 || out.h % 2)
    return p.fail("a video's picture must have an even size");
  p.size = out;
  p.start = std::max<std::int64_t>(start, 0);
  p.soundStart = sampleAt(p.start);
  p.picture.assign(static_cast<std::size_t>(source.w) * static_cast<std::size_t>(source.h), 0);
  p.planes.emplace(source, out);
  if (!p.out.open(file, OutputFile::Others::WriteInto)) return p.fail("cannot create the file");
  if (!p.openVideo()) return p.fail("the video encoder cannot start");
  if (!p.openSound()) return p.fail("the sound encoder cannot start");
  if (!p.openTracks()) return p.fail("the video could not be written");
  return true;
}

bool VideoWriter::frame(std::span<const std::uint8_t> pixels, std::int64_t at) {
  if (parts_->failed || parts_->finished || !parts_->videoOpen) return false;
  Parts& p = *parts_;
  if (pixels.size() != p.picture.size()) return p.fail("a picture of the wrong size");
  if (!p.encodeFramesBefore(at)) return false;
  std::copy(pixels.begin(), pixels.end(), p.picture.begin());
  return true;
}

bool VideoWriter::until(std::int64_t now) {
  if (parts_->failed || parts_->finished || !parts_->videoOpen) return false;
  return parts_->encodeFramesBefore(now);
}

bool VideoWriter::sound(std::span<const std::int16_t> samples) {
  if (parts_->failed || parts_->finished || !parts_->videoOpen) return false;
  Parts& p = *parts_;
  const std::int64_t skip =
      std::clamp<std::int64_t>(p.soundStart - p.heard, 0, static_cast<std::int64_t>(samples.size()));
  p.heard += static_cast<std::int64_t>(samples.size());
  return p.addSound(samples.subspan(static_cast<std::size_t>(skip)));
}

bool VideoWriter::finish(std::int64_t end) {
  if (parts_->failed || parts_->finished || !parts_->videoOpen) return false;
  Parts& p = *parts_;
  p.finished = true;
  // At least one frame, and every frame before the end.
  if (!p.encodeFramesBefore(std::max(end, p.start + 1))) return false;
  if (vpx_codec_encode(&p.video, nullptr, p.frames, 1, 0, VPX_DL_REALTIME) != VPX_CODEC_OK || !p.takeVideoPackets())
    return p.fail("the video encoder failed");
  // The sound lasts as long as the pictures: silence where none came, and
  // the encoder's delay flushed out with more of it.
  const std::int64_t samples = sampleAt(frameNs(p.frames) / 1000);
  const std::int64_t have = p.heard - p.soundStart;
  if (have < samples &&
      !p.addSound(std::vector<std::int16_t>(static_cast<std::size_t>(samples - std::max<std::int64_t>(have, 0)))))
    return false;
  const std::int64_t needed = p.preSkip + samples;
  const std::int64_t packets = (needed + kSoundFrame - 1) / kSoundFrame;
  while (p.encodedSamples < packets * kSoundFrame) {
    p.soundFrame.resize(kSoundFrame);
    if (!p.encodeSoundFrame()) return false;
  }
  // Packets past the end (sound handed over beyond it) go; the last is cut
  // to the end, unless sound handed over beyond it has already gone out.
  while (!p.soundPackets.empty() && static_cast<std::int64_t>(p.soundPackets.size()) + p.muxedSound > packets)
    p.soundPackets.pop_back();
  if (!p.soundPackets.empty() && p.muxedSound + static_cast<std::int64_t>(p.soundPackets.size()) == packets)
    p.soundPackets.back().discardNs = (packets * kSoundFrame - needed) * kSecondNs / kSampleRate;
  if (!p.mux(true)) return false;
  if (!p.segment.Finalize()) return p.fail("the video could not be written");
  if (!p.out.commit()) return p.fail("the video could not be written");
  return true;
}

std::int64_t VideoWriter::encodedMicros() const { return frameNs(parts_->frames) / 1000; }

const std::string& VideoWriter::reason() const { return parts_->reason; }

}  // namespace brindell
