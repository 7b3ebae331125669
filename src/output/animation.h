#pragma once
// The screen as an animated GIF, looping for ever: each frame the screen as
// it was shown from an emulated moment on, for as long as it stayed so, and
// only the rectangle that changed stored. The picture has the window's 4:3
// shape, scaled by nearest-neighbour alone (nearestAxis): the window's
// smooth step would mix colours, over 900 of them at 640 x 480, where whole
// rows and columns repeated keep every pixel one of the 16, so the palette
// is the screen's own and nothing is dithered or lost.
//
// Frames in, bytes out, on the caller's thread: no threads, no SDL, no
// files, so the replay tool, the window and the page can all use it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "output/frame_scale.h"

struct GifFileType;

namespace brindell {

// A GIF's delays count hundredths of a second.
inline constexpr std::int64_t kGifTickMicros = 10'000;
// Browsers show a frame of 0 or 1 hundredths for a tenth of a second, which
// would slow a quick animation down; a picture that is shown for less than
// this gives way to the next.
inline constexpr int kShortestGifTicks = 2;

class Animation {
 public:
  // Pictures of `source` colour numbers shown as `out` pixels, the first
  // from emulated moment `start` (microseconds) on, whenever it comes.
  Animation(FrameSize source, FrameSize out, std::int64_t start);
  ~Animation();
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

  // The screen as shown from `at` on (a moment before the last frame's
  // counts as that one). The same picture as before adds nothing.
  void frame(std::span<const std::uint8_t> pixels, std::int64_t at);
  bool empty() const { return pending_.pixels.empty(); }
  std::int64_t start() const { return start_; }
  // Ends the animation at `end`, the last picture lasting until then, and
  // returns the GIF; empty when there was no frame or no memory for it.
  // The delays add up to (end - start) rounded to hundredths: each delay is
  // rounded with the remainder carried, so the whole keeps its pace.
  std::vector<std::uint8_t> finish(std::int64_t end);

 private:
  struct Picture {
    std::vector<std::uint8_t> pixels;
    std::int64_t at = 0;
  };
  struct GifCloser {
    void operator()(GifFileType* gif) const;
  };

  std::int64_t ticks(std::int64_t at) const;
  void begin();
  // Writes the picture shown for `delay` ticks over the canvas.
  void write(const std::vector<std::uint8_t>& pixels, std::int64_t delay);
  void writeImage(const std::vector<std::uint8_t>& pixels, int delay);

  FrameSize source_, out_;
  std::int64_t start_;
  std::vector<int> xs_, ys_;          // the source column and row of each output one
  std::vector<std::uint8_t> canvas_;  // what the frames written so far show
  Picture ready_;                     // waiting to be written: it lasts until pending_.at
  Picture pending_;                   // the latest picture; how long it lasts is not known yet
  std::vector<std::uint8_t> bytes_;
  std::unique_ptr<GifFileType, GifCloser> gif_;
  bool failed_ = false;
  std::vector<std::uint8_t> line_;
};

// The smallest rectangle that holds every pixel where two pictures of
// `size` differ; empty (w = 0) when none does.
FrameRect changedRect(std::span<const std::uint8_t> before, std::span<const std::uint8_t> now, FrameSize size);

// Writes the file whole or not at all, as every output is (OutputFile): a
// device or a pipe is written into. False, with the reason in `error`, when
// it cannot be written.
bool saveBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace brindell
