/*
 * Turns a screen of colour numbers into luma and two quarter-size colour planes. show() finds the
 * rectangle that differs from shown_, has the scaler redraw it in rgb_, and derives the planes
 * from there. These buffers carry over between calls, so samples outside that rectangle stay valid
 * from earlier pictures.
 */
#include "output/video/video_picture.h"

#include <algorithm>

#include "output/animation.h"
#include "output/screenshot.h"

namespace brindell {

namespace {

// libvpx's own integer form of the conversion.
std::uint8_t lumaOf(std::uint32_t p) {
  const std::uint32_t r = p >> 16 & 0xff, g = p >> 8 & 0xff, b = p & 0xff;
  // White gives (220 * 255 + 128) >> 8 = 219, plus 16 is 235; black gives 16.
  return static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}
// From the sums of four pixels' channels.
std::uint8_t blueOf(int r4, int g4, int b4) {
  // The shift is 10, not 8, because it also divides the four-pixel sum by 4; 512 rounds. Pure
  // blue, b4 = 1020, gives 112 + 128 = 240.
  return static_cast<std::uint8_t>(((-38 * r4 - 74 * g4 + 112 * b4 + 512) >> 10) + 128);
}
std::uint8_t redOf(int r4, int g4, int b4) {
  return static_cast<std::uint8_t>(((112 * r4 - 94 * g4 - 18 * b4 + 512) >> 10) + 128);
}

}  // namespace

VideoPicture::VideoPicture(FrameSize source, FrameSize out)
    : source_(source),
      out_(out),
      palette_(rgbPalette()),
      // Unlike any screen, so that the first is converted whole.
      shown_(static_cast<std::size_t>(source.w) * static_cast<std::size_t>(source.h), 0xff),
      rgb_(static_cast<std::size_t>(out.w) * static_cast<std::size_t>(out.h)),
      luma_(rgb_.size(), 16),
      blue_(rgb_.size() / 4, 128),
      red_(rgb_.size() / 4, 128) {
  scaler_.resize(source, out);
}

bool VideoPicture::show(std::span<const std::uint8_t> pixels) {
  const FrameRect changed = changedRect(shown_, pixels, source_);
  if (changed.w == 0) return false;
  const FrameRect r = scaler_.drawRect(pixels, palette_, rgb_.data(), out_.w, changed.x, changed.y,
                                       changed.x + changed.w - 1, changed.y + changed.h - 1);
  // Only after the comparison above, which needs the previous screen.
  std::copy(pixels.begin(), pixels.end(), shown_.begin());
  // Whole 2 x 2 blocks, for the colour planes.
  const int x0 = r.x & ~1, y0 = r.y & ~1;
  // Columns 3 to 6 (r.x = 3, r.w = 4) widen to x0 = 2, x1 = 8, the end being exclusive.
  const int x1 = std::min(out_.w, (r.x + r.w + 1) & ~1), y1 = std::min(out_.h, (r.y + r.h + 1) & ~1);
  const auto w = static_cast<std::size_t>(out_.w);
  const auto at = [&](int x, int y) { return static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x); };
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) luma_[at(x, y)] = lumaOf(rgb_[at(x, y)]);
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2) {
      int r4 = 0, g4 = 0, b4 = 0;
      for (const std::uint32_t p : {rgb_[at(x, y)], rgb_[at(x + 1, y)], rgb_[at(x, y + 1)], rgb_[at(x + 1, y + 1)]}) {
        r4 += static_cast<int>(p >> 16 & 0xff);
        g4 += static_cast<int>(p >> 8 & 0xff);
        b4 += static_cast<int>(p & 0xff);
      }
      const std::size_t c = static_cast<std::size_t>(y / 2) * (w / 2) + static_cast<std::size_t>(x / 2);
      blue_[c] = blueOf(r4, g4, b4);
      red_[c] = redOf(r4, g4, b4);
    }
  return true;
}

}  // namespace brindell
