#include "foliage.h"

#include <algorithm>
#include <cstdlib>

namespace bankbuild {
namespace {

// xorshift32: small, and the same sequence everywhere.
class Rng {
 public:
  explicit Rng(std::uint32_t seed) : s_(seed ? seed : 0x9E3779B9u) {}
  std::uint32_t next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  bool chance(int percent) { return below(100) < percent; }

 private:
  std::uint32_t s_;
};

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w * h), 0) {}
  void plot(int x, int y, std::uint8_t c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<std::size_t>(y * w_ + x)] = c;
  }
  // Bresenham; the first pixel in `base`, the rest in `tip` from `tipFrom` on.
  void needle(int x1, int y1, int x2, int y2, std::uint8_t base, std::uint8_t tip, int tipFrom) {
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy, step = 0;
    for (;;) {
      plot(x1, y1, step++ >= tipFrom ? tip : base);
      if (x1 == x2 && y1 == y2) break;
      const int e2 = 2 * err;
      if (e2 >= dy) { err += dy; x1 += sx; }
      if (e2 <= dx) { err += dx; y1 += sy; }
    }
  }
  std::vector<std::uint8_t> take() { return std::move(px_); }

 private:
  int w_, h_;
  std::vector<std::uint8_t> px_;
};

constexpr std::uint8_t kBlack = 0, kGreen = 2, kLight = 10, kCyan = 3, kWhite = 15;

// How one depth layer is coloured: needles above the twig catch the light,
// those below it fall into shadow.
struct Layer {
  int cellW, cellH;     // one branch per cell, jittered
  int minLen, maxLen;   // twig length in pixels along x
  std::uint8_t upper, upperTip, lower, lowerTip;
  int tipLitPercent;    // how often an upper needle's tip is the lit colour
};

constexpr Layer kLayers[] = {
    {16, 9, 22, 40, kGreen, kGreen, kBlack, kGreen, 0},
    {18, 10, 18, 34, kGreen, kLight, kGreen, kCyan, 25},
    {22, 12, 14, 28, kGreen, kLight, kGreen, kGreen, 55},
    {34, 18, 8, 18, kLight, kLight, kGreen, kGreen, 80},
};

void twig(Canvas& c, Rng& rng, const Layer& layer, int x0, int y0, int dir) {
  const int length = rng.between(layer.minLen, layer.maxLen);
  const int droop = rng.between(1, 4);   // slope in fifths
  const int sag = rng.between(40, 90);   // larger: straighter
  for (int t = 0; t <= length; ++t) {
    const int x = x0 + dir * t;
    const int y = y0 + t * droop / 5 + t * t / sag;
    // Needles shorten towards the tip of the twig.
    const int reach = 2 + 4 * (length - t) / length;
    if (rng.chance(85)) {
      const int a = rng.between(reach / 2, reach), b = rng.between(1, reach);
      const std::uint8_t tip = rng.chance(layer.tipLitPercent) ? layer.upperTip : layer.upper;
      c.needle(x, y, x + dir * a, y - b, layer.upper, tip, std::max(1, b - 1));
    }
    if (rng.chance(80)) {
      const int a = rng.between(reach / 2, reach), b = rng.between(1, reach);
      c.needle(x, y, x + dir * a, y + b, layer.lower, layer.lowerTip, b);
    }
    if (t % 3 == 0) c.plot(x, y, layer.lower);  // the twig itself, mostly hidden
  }
}

}  // namespace

std::vector<std::uint8_t> firNeedles(int width, int height, int centreX, std::uint32_t seed) {
  Canvas canvas(width, height);
  Rng rng(seed);
  for (const Layer& layer : kLayers) {
    // Start a little outside the picture so its edges are as dense as its middle.
    for (int cy = -layer.cellH * 2; cy < height; cy += layer.cellH) {
      for (int cx = -layer.cellW; cx < width + layer.cellW; cx += layer.cellW) {
        const int x = cx + rng.below(layer.cellW), y = cy + rng.below(layer.cellH);
        // Twigs grow away from the trunk; near it they may start on either
        // side, so the middle is as dense as the rest.
        const int side = x - centreX + rng.between(-12, 12);
        const int dir = side < 0 ? -1 : 1;
        twig(canvas, rng, layer, x, y, dir);
      }
    }
  }
  // A rare frosty glint on the lit needles.
  std::vector<std::uint8_t> px = canvas.take();
  for (std::size_t i = 0; i < px.size(); ++i)
    if (px[i] == kLight && rng.below(400) == 0) px[i] = kWhite;
  return px;
}

}  // namespace bankbuild
