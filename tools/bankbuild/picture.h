#pragma once
// One picture as the catalogue places it: its bank index, where it came
// from (for messages) and its pixels after recolouring.
#include <cstdint>
#include <string>
#include <vector>

namespace bankbuild {

struct Picture {
  long index = 0;
  std::string source;  // "drawing variant", as the catalogue names it
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // colour numbers, row by row

  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

}  // namespace bankbuild
