#pragma once
// The screen and the speaker as a WebM video that any player or site takes:
// VP9 pictures at 30 a second, each the window's 4:3 picture of the screen
// as the screenshots make it (the window's own scaler), and the speaker's
// 48 kHz mono samples as Opus, muxed by libwebm.
//
// Pictures and samples in, a file out, on the caller's thread: no threads of
// its own, no globals, so the replay tool can use it as it runs and a window
// from a thread that replays a journal. The file is written as the video is
// made (memory stays flat however long it is), and whole or not at all
// (OutputFile): a failure, or a video dropped unfinished, leaves no file.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "output/frame_scale.h"

namespace brindell {

class VideoWriter {
 public:
  static constexpr int kFramesPerSecond = 30;
  static constexpr int kSampleRate = 48'000;

  VideoWriter();
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Starts a video of pictures of `source` colour numbers shown as `out`
  // pixels (even sizes), whose first frame is the screen at emulated moment
  // `start` (microseconds from the machine's start). A device or a pipe is
  // written into as it is, as a live stream. False, with reason(), when the
  // file cannot be made or the codecs cannot start.
  bool open(const std::filesystem::path& file, FrameSize source, FrameSize out, std::int64_t start);
  // The screen as shown from emulated moment `at` on. Pictures before
  // `start` only set what the first frame shows; one before the last
  // picture's moment counts as at that moment.
  bool frame(std::span<const std::uint8_t> pixels, std::int64_t at);
  // Nothing new was shown up to emulated moment `now`: the frames before it
  // are encoded, so that a long still picture is not left for the end.
  bool until(std::int64_t now);
  // The next samples the speaker made, counted from the machine's start
  // (sample n sounds at n / 48 kHz); those before `start` are passed over.
  bool sound(std::span<const std::int16_t> samples);
  // Ends the video at emulated moment `end`: the last picture lasts until
  // then, samples missing up to it are silence and any after it are left
  // out. Writes the rest and puts the file in place; false, leaving no
  // file, when any of it could not be written.
  bool finish(std::int64_t end);
  // How far the pictures are encoded, in emulated microseconds from start.
  std::int64_t encodedMicros() const;
  // Why it failed: "No space left on device".
  const std::string& reason() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace brindell
