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

constexpr std::uint8_t kBlack = 0, kGreen = 2, kCyan = 3, kBrown = 6, kGrey = 8, kLight = 10;

// Geometry is worked out in 1/64 pixel on square units; screen pixels are
// about 1.37 times taller than wide, so heights shrink to 73% when plotted.
constexpr int kOne = 64;
int toRow(int ySquare) { return (ySquare * 73 / 100) >> 6; }

// Cheap length of a vector, within a few percent.
int length(int a, int b) {
  a = std::abs(a);
  b = std::abs(b);
  return std::max(a, b) + std::min(a, b) * 3 / 8;
}

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w * h), kBlack) {}
  void plot(int x, int y, std::uint8_t c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<std::size_t>(y * w_ + x)] = c;
  }
  // A straight line of pixels from (x1, y1); pixels from step `tipFrom` on get `tip`.
  void line(int x1, int y1, int x2, int y2, std::uint8_t base, std::uint8_t tip, int tipFrom) {
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy, step = 0;
    for (;;) {
      plot(x1, y1, step++ >= tipFrom ? tip : base);
      if (x1 == x2 && y1 == y2) break;
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x1 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y1 += sy;
      }
    }
  }
  std::vector<std::uint8_t> take() { return std::move(px_); }

 private:
  int w_, h_;
  std::vector<std::uint8_t> px_;
};

// One depth layer of branch sprays. Back layers are dark, so what shows
// between the front sprays reads as the inside of the tree.
struct Layer {
  int cellW, cellH;     // one spray per cell, jittered
  int minLen, maxLen;   // stem length in pixels
  int hang;             // longest hanging needle, in pixel rows
  std::uint8_t top;     // needles on the stem's upper side, facing the light
  std::uint8_t body;    // the hanging needles
  std::uint8_t shadow;  // the shade under a needle's tip
  int litPercent;       // how often a hanging needle starts in `top`
  int glintPercent;     // how often an upper needle catches a cyan sheen
  int twigPercent;      // how often the bare stem shows near its base
};

constexpr Layer kLayers[] = {
    {11, 7, 14, 26, 6, kGreen, kGrey, kBlack, 30, 0, 10},
    {12, 7, 14, 26, 6, kGreen, kGreen, kBlack, 25, 0, 6},
    {15, 9, 12, 24, 6, kLight, kGreen, kBlack, 60, 3, 0},
    {26, 15, 8, 18, 5, kLight, kGreen, kBlack, 80, 0, 0},
};

// A spray: a stem that leaves the trunk side and droops, with needles that
// hang from it forwards and down, longest mid-way, and a few short ones
// standing up along its top.
void spray(Canvas& c, Rng& rng, const Layer& layer, int x0, int y0, int dir, int spread) {
  // Near the centre line branches point at the viewer, so they look short
  // and hang; further out they are seen side-on and reach sideways.
  int vx = dir * (kOne * 3 / 5 + kOne * 2 / 5 * spread / 100);
  int vy = rng.between(-kOne / 3, kOne / 2);
  const int sag = rng.between(1, 5);  // 1/64 pixel per step, per step
  const int steps = std::max(4, rng.between(layer.minLen, layer.maxLen) * (80 + 20 * spread / 100) / 100);
  // x0 is the spray's middle, not its base, so sprays cover the area evenly
  // whichever way they point; otherwise they thin out where the directions
  // part, down the centre line.
  int x = x0 * kOne - dir * steps * kOne * std::abs(vx) / std::max(1, length(vx, vy)) / 2;
  int y = y0 * kOne * 100 / 73;
  for (int t = 0; t < steps; ++t) {
    const int n = std::max(1, length(vx, vy));
    const int ux = vx * kOne / n, uy = vy * kOne / n;  // unit step along the stem
    x += ux;
    y += uy;
    vy += sag;
    const int px = x >> 6, py = toRow(y);
    const int bulge = 4 * t * (steps - t) * 100 / (steps * steps);  // 0 at the ends, 100 mid-way
    const int hang = std::max(1, layer.hang * (30 + 70 * bulge / 100) / 100 + rng.between(-2, 1));
    if (rng.chance(12)) continue;                                // a little air between needles
    const int lean = dir * rng.between(hang / 4, hang * 2 / 3);  // swept forwards
    const int ex = px + lean, ey = py + hang;
    const std::uint8_t first = rng.chance(layer.litPercent) ? layer.top : layer.body;
    c.line(px, py, ex, ey, first, layer.body, 1);
    c.plot(ex, ey + 1, layer.shadow);
    if (t < steps / 3 && rng.chance(layer.twigPercent)) c.plot(px, py, kBrown);
    if (rng.chance(50)) {
      const std::uint8_t up = rng.chance(layer.glintPercent) ? kCyan : layer.top;
      c.line(px, py - 1, px + dir * rng.between(0, 2), py - rng.between(1, 2), up, up, 0);
    }
  }
}

}  // namespace

std::vector<std::uint8_t> firNeedles(int width, int height, int centreX, std::uint32_t seed) {
  Canvas canvas(width, height);
  Rng rng(seed);
  for (const Layer& layer : kLayers) {
    // Start a little outside the picture so its edges are as dense as its middle.
    // Bottom row first: each branch hangs over the one below it.
    for (int cy = height; cy >= -layer.cellH * 2; cy -= layer.cellH) {
      const int rowShift = rng.below(layer.cellW);  // no columns lining up
      for (int cx = -layer.cellW * 2 + rowShift; cx < width + layer.cellW; cx += layer.cellW) {
        const int x = cx + rng.below(layer.cellW), y = cy + rng.below(layer.cellH);
        // Sprays grow away from the trunk; near it they point either way,
        // the odds shifting gradually, so no parting shows down the middle.
        const int side = x - centreX;
        const int dir = rng.below(120) < std::clamp(side + 60, 0, 120) ? 1 : -1;
        const int spread = std::min(100, std::abs(side) * 100 / 120);
        spray(canvas, rng, layer, x, y, dir, spread);
      }
    }
  }
  return canvas.take();
}

}  // namespace bankbuild
