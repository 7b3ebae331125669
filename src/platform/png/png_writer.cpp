/*
 * Saves a picture as a PNG through libpng, either as 4-bit palette indices or as 8-bit RGBA. Both
 * public functions go through writePng, which checks the size, writes the rows to a ".part" file
 * and renames it once everything has succeeded. Failures come back as false.
 */
#include "platform/png/png_writer.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/palette.h"

namespace brindell {

namespace {

// Writes through a temporary file renamed into place, so a failure leaves no
// partial picture. rgba: 8-bit RGBA rows; otherwise 4-bit palette indices.
bool writePng(const std::string& path, int width, int height, bool rgba, std::span<const std::uint8_t> pixels) {
  const std::size_t perPixel = rgba ? 4 : 1;
  // The buffer must match exactly: 320 by 200 needs 64000 bytes as palette indices and 256000 as
  // RGBA.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height * perPixel) return false;
  const std::string tmp = path + ".part";
  FILE* fp = std::fopen(tmp.c_str(), "wb");
  if (!fp) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool ok = png && info;  // survives the longjmp of a libpng error
  // A libpng error in the block below jumps back here with a nonzero value; ok turns false, the
  // block is skipped and the cleanup still runs.
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), rgba ? 8 : 4,
                 rgba ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    for (const Rgb& c : kPalette) colours.push_back(png_color{c.r, c.g, c.b});
    if (!rgba) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_write_info(png, info);
    if (!rgba) png_set_packing(png);  // one colour number per byte in, four bits per pixel out
    const std::size_t rowBytes = static_cast<size_t>(width) * perPixel;
    std::vector<png_byte> row(rowBytes);
    for (int y = 0; y < height; ++y) {
      for (std::size_t i = 0; i < rowBytes; ++i) {
        const std::uint8_t v = pixels[static_cast<size_t>(y) * rowBytes + i];
        // Masking keeps an index within four bits, so 0x1F is written as 15.
        row[i] = rgba ? v : static_cast<png_byte>(v & 15);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // Closing flushes what is still buffered, so a full disk may show only here; it has to come
  // before the rename.
  if (std::fclose(fp) != 0) ok = false;
  std::error_code ec;
  if (ok) std::filesystem::rename(tmp, path, ec);
  if (!ok || ec) {
    // This reuses ec, but the result is already settled as false.
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace

bool writePalettePng(const std::string& path, int width, int height, std::span<const std::uint8_t> pixels) {
  return writePng(path, width, height, false, pixels);
}

bool writeRgbaPng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba) {
  return writePng(path, width, height, true, rgba);
}

}  // namespace brindell
