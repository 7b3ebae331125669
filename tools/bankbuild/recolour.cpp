/*
 * Builds a recoloured copy of a drawing, translating each pixel's colour through the variant's
 * map.
 */
#include "recolour.h"

namespace bankbuild {

std::vector<std::uint8_t> recolour(const std::vector<std::uint8_t>& pixels, int width, int height, const Variant& v) {
  std::vector<std::uint8_t> out(pixels.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // At width 10, a mirrored drawing fills column 0 from column 9.
      const int fromX = v.mirror ? width - 1 - x : x, fromY = v.flip ? height - 1 - y : y;
      out[static_cast<std::size_t>(y * width + x)] =
          v.map[pixels[static_cast<std::size_t>(fromY * width + fromX)] & 15u];
    }
  }
  return out;
}

}  // namespace bankbuild
