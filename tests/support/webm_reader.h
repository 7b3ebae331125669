/*
 * Parses a WebM file into plain structs that a test can compare directly. The parser calls the
 * collector back in file order, and the collector fills the Webm it holds by reference. Block
 * times are relative to their cluster and counted in the segment's scale, so both are remembered
 * between callbacks. A block's header prepares a pending frame; the frame callback then adds its
 * bytes and stores it.
 */
#pragma once
// Reading back a video the replay tool wrote, with libwebm's own parser:
// its tracks and every frame with its moment.
#include <webm/callback.h>
#include <webm/file_reader.h>
#include <webm/status.h>
#include <webm/webm_parser.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brindell::testing {

struct WebmTrack {
  std::uint64_t number = 0;
  std::string codec;
  std::vector<std::uint8_t> codecPrivate;
  std::uint64_t width = 0, height = 0;  // a video track's
  double rate = 0;                      // a sound track's
  std::uint64_t channels = 0;
  std::uint64_t codecDelayNs = 0;
};

struct WebmFrame {
  std::uint64_t track = 0;
  std::int64_t ns = 0;  // from the segment's start
  bool key = false;
  std::vector<std::uint8_t> bytes;
  std::int64_t discardNs = 0;
};

struct Webm {
  std::string docType;
  double durationNs = 0;
  std::vector<WebmTrack> tracks;
  std::vector<WebmFrame> frames;

  // Gives the first track with this codec id, or null. The pointer reaches into tracks, so it
  // holds only while that vector lives unchanged.
  const WebmTrack* track(const std::string& codec) const {
    for (const WebmTrack& t : tracks)
      if (t.codec == codec) return &t;
    return nullptr;
  }
  std::vector<const WebmFrame*> framesOf(const WebmTrack& t) const {
    std::vector<const WebmFrame*> out;
    for (const WebmFrame& f : frames)
      if (f.track == t.number) out.push_back(&f);
    return out;
  }
};

class WebmCollector final : public webm::Callback {
 public:
  explicit WebmCollector(Webm& webm) : webm_(webm) {}
  webm::Status OnEbml(const webm::ElementMetadata&, const webm::Ebml& ebml) override {
    webm_.docType = ebml.doc_type.value();
    return webm::Status(webm::Status::kOkCompleted);
  }
  webm::Status OnInfo(const webm::ElementMetadata&, const webm::Info& info) override {
    scale_ = static_cast<std::int64_t>(info.timecode_scale.value());
    // The duration is counted in units of the scale, itself in nanoseconds: 2500 at a scale of
    // 1'000'000 gives 2.5e9 ns.
    webm_.durationNs = info.duration.value() * static_cast<double>(scale_);
    return webm::Status(webm::Status::kOkCompleted);
  }
  webm::Status OnTrackEntry(const webm::ElementMetadata&, const webm::TrackEntry& entry) override {
    WebmTrack t;
    t.number = entry.track_number.value();
    t.codec = entry.codec_id.value();
    t.codecPrivate = entry.codec_private.value();
    t.codecDelayNs = entry.codec_delay.value();
    if (entry.video.is_present()) {
      t.width = entry.video.value().pixel_width.value();
      t.height = entry.video.value().pixel_height.value();
    }
    if (entry.audio.is_present()) {
      t.rate = entry.audio.value().sampling_frequency.value();
      t.channels = entry.audio.value().channels.value();
    }
    webm_.tracks.push_back(std::move(t));
    return webm::Status(webm::Status::kOkCompleted);
  }
  webm::Status OnClusterBegin(const webm::ElementMetadata&, const webm::Cluster& cluster,
                              webm::Action* action) override {
    cluster_ = static_cast<std::int64_t>(cluster.timecode.value());
    *action = webm::Action::kRead;
    return webm::Status(webm::Status::kOkCompleted);
  }
  webm::Status OnSimpleBlockBegin(const webm::ElementMetadata&, const webm::SimpleBlock& block,
                                  webm::Action* action) override {
    // A block's time is an offset from its cluster's, so the two are added before scaling: cluster
    // 5000 and block 20 at a scale of 1'000'000 give 5'020'000'000 ns. The fresh value also
    // empties the bytes of the block before.
    next_ = {block.track_number, (cluster_ + block.timecode) * scale_, block.is_key_frame, {}, 0};
    *action = webm::Action::kRead;
    return webm::Status(webm::Status::kOkCompleted);
  }
  webm::Status OnBlockBegin(const webm::ElementMetadata&, const webm::Block& block, webm::Action* action) override {
    // A Block's header, unlike a SimpleBlock's, has no key frame bit, so key stays false here.
    next_ = {block.track_number, (cluster_ + block.timecode) * scale_, false, {}, 0};
    *action = webm::Action::kRead;
    return webm::Status(webm::Status::kOkCompleted);
  }
  webm::Status OnBlockGroupEnd(const webm::ElementMetadata&, const webm::BlockGroup& group) override {
    // The group ends after its block's frame has been stored, so the last frame is the one the
    // padding belongs to. The padding is already in nanoseconds and is not scaled.
    if (group.discard_padding.is_present() && !webm_.frames.empty())
      webm_.frames.back().discardNs = group.discard_padding.value();
    return webm::Status(webm::Status::kOkCompleted);
  }
  webm::Status OnFrame(const webm::FrameMetadata&, webm::Reader* reader, std::uint64_t* remaining) override {
    // One read may give fewer bytes than wanted, so reading goes on until none remain; a failed
    // read that gave nothing passes its status back.
    while (*remaining > 0) {
      std::uint8_t buffer[4096];
      std::uint64_t read = 0;
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(*remaining, sizeof buffer));
      const webm::Status status = reader->Read(want, buffer, &read);
      next_.bytes.insert(next_.bytes.end(), buffer, buffer + read);
      *remaining -= read;
      if (!status.completed_ok() && read == 0) return status;
    }
    webm_.frames.push_back(next_);
    return webm::Status(webm::Status::kOkCompleted);
  }

 private:
  Webm& webm_;
  std::int64_t scale_ = 1'000'000, cluster_ = 0;
  WebmFrame next_;
};

// None when the file cannot be read or does not parse to its end.
inline std::optional<Webm> readWebm(const std::filesystem::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return std::nullopt;
  Webm webm;
  WebmCollector collector(webm);
  // The collector keeps a reference to webm, which therefore has to outlive the parse.
  webm::FileReader reader(f);  // closes the file
  webm::WebmParser parser;
  if (!parser.Feed(&collector, &reader).completed_ok()) return std::nullopt;
  return webm;
}

}  // namespace brindell::testing
