/*
 * Decodes a PNG to 8-bit RGB with libpng's simplified API and turns each pixel, row by row, into
 * its number in the 16-colour palette, giving an empty vector when either decoding step fails.
 */
#pragma once
// Reading back a picture the replay tool wrote.
#include <png.h>

#include <filesystem>
#include <vector>

#include "machine/palette.h"

namespace brindell::testing {

// Reads a shot back as colour numbers.
inline std::vector<int> readShot(const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.string().c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  std::vector<int> out;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    // A colour that matches no palette entry stays -1; if two entries were equal, the higher
    // number would win.
    int found = -1;
    for (int c = 0; c < 16; ++c)
      if (kPalette[static_cast<std::size_t>(c)].r == rgb[i] && kPalette[static_cast<std::size_t>(c)].g == rgb[i + 1] &&
          kPalette[static_cast<std::size_t>(c)].b == rgb[i + 2])
        found = c;
    out.push_back(found);
  }
  return out;
}

}  // namespace brindell::testing
