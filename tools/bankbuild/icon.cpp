// The program's icon: the sample tree, cut out of its black background and
// scaled down by averaging, so that it stays recognisable at 16 pixels. The
// sizes past the tree's own (the web app's 512) repeat its pixels. The web
// app's maskable icon is the tree smaller, on black to the edges.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <vector>

#include "assets/catalogue.h"
#include "machine/palette.h"
#include "output/png/png_writer.h"
#include "sheets.h"

namespace bankbuild {

namespace {

// The desktop's seven sizes, and the two a web app's manifest names.
constexpr std::array<int, 9> kIconSizes = {16, 24, 32, 48, 64, 128, 192, 256, 512};

struct Square {
  int x, y, size;
};

// Opaque: every lit pixel, and on the tree's rows everything between the
// row's first and last lit pixel (the texture's dark needles included).
std::vector<bool> opaqueMask(const brindell::Screen& s) {
  std::vector<bool> mask(static_cast<std::size_t>(brindell::kScreenWidth * brindell::kScreenHeight));
  for (int y = 0; y < brindell::kScreenHeight; ++y) {
    int first = brindell::kScreenWidth, last = -1;
    for (int x = 0; x < brindell::kScreenWidth; ++x)
      if (s.pixel(x, y) != 0) first = std::min(first, x), last = std::max(last, x);
    const bool treeRow = y >= brindell::kTreeTop + kSampleTopRow && y <= brindell::kTreeArea.y2;
    for (int x = 0; x < brindell::kScreenWidth; ++x)
      mask[static_cast<std::size_t>(y * brindell::kScreenWidth + x)] =
          s.pixel(x, y) != 0 || (treeRow && x >= first && x <= last);
  }
  return mask;
}

// The smallest square round everything opaque, centred on it.
Square bounds(const std::vector<bool>& mask) {
  int x1 = brindell::kScreenWidth, y1 = brindell::kScreenHeight, x2 = -1, y2 = -1;
  for (int y = 0; y < brindell::kScreenHeight; ++y)
    for (int x = 0; x < brindell::kScreenWidth; ++x)
      if (mask[static_cast<std::size_t>(y * brindell::kScreenWidth + x)])
        x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
  const int size = std::max(x2 - x1, y2 - y1) + 1;
  return {(x1 + x2 + 1 - size) / 2, (y1 + y2 + 1 - size) / 2, size};
}

// Area averaging with the colour weighted by its opacity; each icon pixel
// takes at least the one tree pixel under it.
std::vector<std::uint8_t> scaled(const brindell::Screen& s, const std::vector<bool>& mask, Square from, int n) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(n * n * 4));
  for (int ty = 0; ty < n; ++ty)
    for (int tx = 0; tx < n; ++tx) {
      double r = 0, g = 0, b = 0, a = 0;
      int count = 0;
      const int y1 = from.y + ty * from.size / n, y2 = std::max(y1 + 1, from.y + (ty + 1) * from.size / n);
      const int x1 = from.x + tx * from.size / n, x2 = std::max(x1 + 1, from.x + (tx + 1) * from.size / n);
      for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x, ++count) {
          if (x < 0 || y < 0 || x >= brindell::kScreenWidth || y >= brindell::kScreenHeight) continue;
          if (!mask[static_cast<std::size_t>(y * brindell::kScreenWidth + x)]) continue;
          const brindell::Rgb c = brindell::kPalette[s.pixel(x, y)];
          r += c.r, g += c.g, b += c.b, a += 1;
        }
      std::uint8_t* px = &out[static_cast<std::size_t>((ty * n + tx) * 4)];
      if (a > 0) {
        px[0] = static_cast<std::uint8_t>(std::lround(r / a));
        px[1] = static_cast<std::uint8_t>(std::lround(g / a));
        px[2] = static_cast<std::uint8_t>(std::lround(b / a));
      }
      px[3] = static_cast<std::uint8_t>(std::lround(255.0 * a / std::max(count, 1)));
    }
  return out;
}

// The maskable icon's safe zone: a launcher may cut the icon to any shape
// that holds the circle of 40% of its size round its middle. The tree stays
// a little inside it.
constexpr double kSafeRadius = 0.38;
constexpr std::array<int, 2> kMaskableSizes = {192, 512};

// The tree as large as it goes with every opaque pixel (each corner of it)
// inside the safe circle, on an opaque black square.
std::vector<std::uint8_t> maskable(const brindell::Screen& s, const std::vector<bool>& mask, Square from, int n) {
  const double cx = from.x + from.size / 2.0, cy = from.y + from.size / 2.0;
  double farthest = 1;
  for (int y = 0; y < brindell::kScreenHeight; ++y)
    for (int x = 0; x < brindell::kScreenWidth; ++x)
      if (mask[static_cast<std::size_t>(y * brindell::kScreenWidth + x)])
        for (const double dx : {x - cx, x + 1 - cx})
          for (const double dy : {y - cy, y + 1 - cy}) farthest = std::max(farthest, std::hypot(dx, dy));
  const int m = std::min(n, static_cast<int>(std::floor(kSafeRadius * n * from.size / farthest)));
  const std::vector<std::uint8_t> tree = scaled(s, mask, from, m);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(n * n * 4));
  const int at = (n - m) / 2;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      std::uint8_t* px = &out[static_cast<std::size_t>((y * n + x) * 4)];
      px[3] = 255;
      const int tx = x - at, ty = y - at;
      if (tx < 0 || ty < 0 || tx >= m || ty >= m) continue;
      const std::uint8_t* t = &tree[static_cast<std::size_t>((ty * m + tx) * 4)];
      for (int c = 0; c < 3; ++c) px[c] = static_cast<std::uint8_t>(std::lround(t[c] * (t[3] / 255.0)));
    }
  return out;
}

}  // namespace

bool writeIcons(const std::string& folder, std::span<const std::int16_t> bank) {
  brindell::Screen s;
  renderSampleTree(s, bank);
  const std::vector<bool> mask = opaqueMask(s);
  const Square square = bounds(mask);
  for (int n : kIconSizes) {
    const std::filesystem::path dir = std::filesystem::path(folder) / (std::to_string(n) + "x" + std::to_string(n));
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!brindell::writeRgbaPng((dir / "brindell.png").string(), n, n, scaled(s, mask, square, n))) return false;
  }
  for (int n : kMaskableSizes) {
    const std::string name = "maskable-" + std::to_string(n) + ".png";
    if (!brindell::writeRgbaPng((std::filesystem::path(folder) / name).string(), n, n, maskable(s, mask, square, n)))
      return false;
  }
  return true;
}

}  // namespace bankbuild
