/*
 * Turns arrays of pixels into PNG data through libpng, either into a file or into memory. The
 * public functions first check the picture's size against the number of pixels given. The file
 * writers then hand writePng a setUp step and a row step, and it drives the order libpng needs:
 * header, setUp, rows from the top down, end, destroy, commit. encodeRgbPng goes through the same
 * order itself with a vector as its target. An error in libpng jumps back to the setjmp, from
 * where control goes straight to the clean-up with ok false.
 */
#include "output/png/png_writer.h"

#include <png.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "machine/palette.h"
#include "system/os.h"
#include "system/output_file.h"

namespace brindell {

namespace {

// libpng's write callback has no return value, so a failed write is reported through png_error,
// which does not return here but jumps to the setjmp in writePng.
void writeOut(png_structp png, png_bytep data, png_size_t size) {
  if (!static_cast<OutputFile*>(png_get_io_ptr(png))->write(data, size)) png_error(png, "cannot write");
}
// Stands in for libpng's default flush, which would take the io pointer for a FILE*; here it is an
// OutputFile.
void flushNothing(png_structp) {}

// Writes the file whole or not at all (OutputFile), so a failure leaves no
// partial file behind and a device or a pipe is written into, not replaced.
// setUp describes the picture; row(y, bytes) fills one row, which write()
// then passes to libpng.
bool writePng(const std::string& path, int width, int height, int bitDepth, int colourType, std::size_t rowBytes,
              const std::function<void(png_structp, png_infop)>& setUp,
              const std::function<void(int, std::vector<png_byte>&)>& row) {
  OutputFile out;
  if (!out.open(os::path(path), OutputFile::Others::WriteInto)) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool ok = png && info;  // survives the longjmp of a libpng error
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_set_write_fn(png, &out, writeOut, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // setUp has to call png_write_info itself, because a palette must be set before that call and
    // the packing after it.
    setUp(png, info);
    // One buffer serves every row, so row() must fill all rowBytes of it or pixels of the row
    // above would show through.
    std::vector<png_byte> bytes(rowBytes);
    for (int y = 0; y < height; ++y) {
      row(y, bytes);
      png_write_row(png, bytes.data());
    }
    png_write_end(png, nullptr);
  }
  // Reached on success and failure alike; a null argument stands for a struct that was never
  // created.
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // Only a picture that went through to png_write_end is committed.
  return ok && out.commit();
}

}  // namespace

// The cast comes before the multiplication so that the product is formed in size_t and cannot
// overflow an int. A 640 x 350 screen needs exactly 224000 entries.
bool writePalettePng(const std::string& path, int width, int height, std::span<const std::uint8_t> pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) return false;
  const auto setUp = [](png_structp png, png_infop info) {
    std::vector<png_color> colours;
    for (const Rgb& c : kPalette) colours.push_back(png_color{c.r, c.g, c.b});
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_write_info(png, info);
    png_set_packing(png);  // one colour number per byte in, four bits per pixel out
  };
  // Masking with 15 keeps the index inside four bits and so inside the 16 colours: 17 would be
  // written as 1.
  const auto row = [&](int y, std::vector<png_byte>& bytes) {
    for (int x = 0; x < width; ++x) bytes[static_cast<size_t>(x)] = pixels[static_cast<size_t>(y) * width + x] & 15;
  };
  return writePng(path, width, height, 4, PNG_COLOR_TYPE_PALETTE, static_cast<size_t>(width), setUp, row);
}

bool writeRgbPng(const std::string& path, int width, int height, std::span<const std::uint32_t> pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) return false;
  const auto setUp = [](png_structp png, png_infop info) { png_write_info(png, info); };
  // The casts to a byte keep the low eight bits of each shift, so 0x00AA5500 becomes AA, 55, 00
  // and the top byte is ignored.
  const auto row = [&](int y, std::vector<png_byte>& bytes) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      png_byte* out = &bytes[static_cast<size_t>(x) * 3];
      out[0] = static_cast<png_byte>(p >> 16);
      out[1] = static_cast<png_byte>(p >> 8);
      out[2] = static_cast<png_byte>(p);
    }
  };
  return writePng(path, width, height, 8, PNG_COLOR_TYPE_RGB, static_cast<size_t>(width) * 3, setUp, row);
}

std::optional<std::vector<std::uint8_t>> encodeRgbPng(int width, int height, std::span<const std::uint32_t> pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) return std::nullopt;
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool ok = png && info;  // survives the longjmp of a libpng error
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    // libpng delivers the file in pieces of varying size, in order, so appending them gives the
    // whole file. The lambda captures nothing, as a C callback must, and finds the vector through
    // the io pointer.
    const auto append = [](png_structp p, png_bytep data, png_size_t n) {
      auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
      bytes->insert(bytes->end(), data, data + n);
    };
    png_set_write_fn(png, &out, append, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> bytes(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t p = pixels[static_cast<size_t>(y) * width + x];
        png_byte* px = &bytes[static_cast<size_t>(x) * 3];
        px[0] = static_cast<png_byte>(p >> 16);
        px[1] = static_cast<png_byte>(p >> 8);
        px[2] = static_cast<png_byte>(p);
      }
      png_write_row(png, bytes.data());
    }
    // Writes the closing chunk; until then the bytes in `out` are not a complete PNG.
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // After an error the bytes gathered so far are dropped rather than returned as a cut-off
  // picture.
  if (!ok) return std::nullopt;
  return out;
}

bool writeRgbaPng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) return false;
  const auto setUp = [](png_structp png, png_infop info) { png_write_info(png, info); };
  const auto row = [&](int y, std::vector<png_byte>& bytes) {
    // Rows lie end to end without padding, so at width 32 a row is 128 bytes and row 2 starts at
    // byte 256.
    const std::size_t rowBytes = static_cast<size_t>(width) * 4;
    std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * rowBytes), rowBytes, bytes.begin());
  };
  return writePng(path, width, height, 8, PNG_COLOR_TYPE_RGBA, static_cast<size_t>(width) * 4, setUp, row);
}

}  // namespace brindell
