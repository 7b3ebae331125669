#pragma once
// The screen as a video encoder takes it: the window's picture as the
// screenshots make it (the window's own scaler), in studio-range BT.601
// 4:2:0, the colour planes' samples each the mean of a 2 x 2 block. Only
// what changed since the last picture is scaled and converted again.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "output/frame_scale.h"

namespace brindell {

class VideoPicture {
 public:
  // Pictures of `source` colour numbers as `out` pixels (even sizes).
  VideoPicture(FrameSize source, FrameSize out);

  // Makes the planes show `pixels`; false when nothing changed.
  bool show(std::span<const std::uint8_t> pixels);

  FrameSize size() const { return out_; }
  // Luma, a byte a pixel, out.w to a row; then the blue and the red colour
  // differences, out.w / 2 to a row.
  std::span<std::uint8_t> luma() { return luma_; }
  std::span<std::uint8_t> blue() { return blue_; }
  std::span<std::uint8_t> red() { return red_; }

 private:
  FrameSize source_, out_;
  FrameScaler scaler_;
  std::array<std::uint32_t, 16> palette_;
  std::vector<std::uint8_t> shown_;  // the screen the planes show
  std::vector<std::uint32_t> rgb_;
  std::vector<std::uint8_t> luma_, blue_, red_;
};

}  // namespace brindell
