// The PNG writer of the web build, where there is no zlib: the same chunks,
// palette and rows as the desktop's writer, with the image data in stored
// (uncompressed) deflate blocks. Every colour number reads back the same.
// Screens and the replay's scaled pictures; nothing in the web build writes
// other pictures.
#include <array>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "machine/palette.h"
#include "output/png/png_writer.h"

namespace brindell {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

void put32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = start; i < out.size(); ++i) crc = kCrcTable[(crc ^ out[i]) & 0xFF] ^ (crc >> 8);
  put32(out, crc ^ 0xFFFFFFFFu);
}

// A zlib stream of stored blocks.
Bytes zlibStored(const Bytes& raw) {
  Bytes out = {0x78, 0x01};
  constexpr std::size_t kBlock = 65535;
  std::size_t pos = 0;
  do {
    const std::size_t n = std::min(kBlock, raw.size() - pos);
    out.push_back(pos + n == raw.size() ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(n));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.push_back(static_cast<std::uint8_t>(~n));
    out.push_back(static_cast<std::uint8_t>(~n >> 8));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
               raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < raw.size());
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  put32(out, (b << 16) | a);
  return out;
}

// The signature, IHDR (and PLTE for palette pictures), the rows and IEND.
Bytes encodePng(int width, int height, std::uint8_t bitDepth, std::uint8_t colourType, const Bytes& raw) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  put32(header, static_cast<std::uint32_t>(width));
  put32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {bitDepth, colourType, 0, 0, 0});
  chunk(png, "IHDR", header);
  if (colourType == 3) {
    Bytes colours;
    for (const Rgb& c : kPalette) colours.insert(colours.end(), {c.r, c.g, c.b});
    chunk(png, "PLTE", colours);
  }
  chunk(png, "IDAT", zlibStored(raw));
  chunk(png, "IEND", {});
  return png;
}

// Written through a temporary file so that a failure leaves no partial file.
bool writePng(const std::string& path, int width, int height, std::uint8_t bitDepth, std::uint8_t colourType,
              const Bytes& raw) {
  const Bytes png = encodePng(width, height, bitDepth, colourType, raw);
  // In the page's own file system a script's shot may name a folder that is
  // not there yet.
  std::error_code ec;
  const std::filesystem::path file(path);
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  const std::string tmp = path + ".part";
  FILE* fp = std::fopen(tmp.c_str(), "wb");
  if (!fp) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), fp) == png.size();
  if (std::fclose(fp) != 0 || !written) {
    std::filesystem::remove(tmp, ec);
    return false;
  }
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

}  // namespace

bool writePalettePng(const std::string& path, int width, int height, std::span<const std::uint8_t> pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height) return false;
  // Each row: filter type 0, then two pixels a byte.
  Bytes raw;
  const auto w = static_cast<std::size_t>(width);
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    raw.push_back(0);
    const std::uint8_t* row = pixels.data() + y * w;
    for (std::size_t x = 0; x < w; x += 2)
      raw.push_back(static_cast<std::uint8_t>(((row[x] & 15) << 4) | (x + 1 < w ? row[x + 1] & 15 : 0)));
  }
  return writePng(path, width, height, 4, 3, raw);  // 4-bit palette colours
}

namespace {

Bytes rgbRows(int width, std::span<const std::uint32_t> pixels) {
  Bytes raw;
  raw.reserve(pixels.size() * 3 + pixels.size() / static_cast<std::size_t>(width));
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (i % static_cast<std::size_t>(width) == 0) raw.push_back(0);  // filter type 0
    raw.insert(raw.end(), {static_cast<std::uint8_t>(pixels[i] >> 16), static_cast<std::uint8_t>(pixels[i] >> 8),
                           static_cast<std::uint8_t>(pixels[i])});
  }
  return raw;
}

}  // namespace

bool writeRgbPng(const std::string& path, int width, int height, std::span<const std::uint32_t> pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height) return false;
  return writePng(path, width, height, 8, 2, rgbRows(width, pixels));  // 8-bit RGB
}

std::optional<Bytes> encodeRgbPng(int width, int height, std::span<const std::uint32_t> pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height) return std::nullopt;
  return encodePng(width, height, 8, 2, rgbRows(width, pixels));  // 8-bit RGB
}

}  // namespace brindell
