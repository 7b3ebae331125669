/*
 * Packs a picture into the bank's 16-bit words and saves the whole bank as a file. Both steps put
 * the low byte first: packRecord builds a record as bytes and pairs them into words, and
 * writeMemoryImage splits the words into bytes again behind a short header.
 */
#include "record.h"

#include <fstream>
#include <system_error>

#include "machine/screen.h"

namespace bankbuild {

std::vector<std::int16_t> packRecord(const Picture& p) {
  const std::size_t words = brindell::recordWords(p.width, p.height);
  std::vector<std::uint8_t> bytes(words * 2, 0);
  bytes[0] = static_cast<std::uint8_t>(p.width & 0xff);
  bytes[1] = static_cast<std::uint8_t>(p.width >> 8);
  bytes[2] = static_cast<std::uint8_t>(p.height & 0xff);
  bytes[3] = static_cast<std::uint8_t>(p.height >> 8);
  const std::size_t strip = static_cast<std::size_t>((p.width + 7) / 8);
  for (int y = 0; y < p.height; ++y)
    for (int plane = 0; plane < 4; ++plane)
      for (int x = 0; x < p.width; ++x)
        if ((p.at(x, y) >> plane) & 1u) {
          // A row is four strips, plane 0 first. At width 10 a strip is 2 bytes, so x 9 of row 1
          // in plane 2 lands in byte 4 + (1 * 4 + 2) * 2 + 1 = 17, as bit 0x40.
          const std::size_t k = 4 + (static_cast<std::size_t>(y) * 4 + static_cast<std::size_t>(plane)) * strip +
                                static_cast<std::size_t>(x / 8);
          bytes[k] = static_cast<std::uint8_t>(bytes[k] | (0x80u >> (x % 8)));
        }
  std::vector<std::int16_t> out(words);
  for (std::size_t i = 0; i < words; ++i)
    out[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
  return out;
}

bool writeMemoryImage(const std::filesystem::path& path, std::span<const std::int16_t> words) {
  const std::size_t length = words.size() * 2;
  // The header has two bytes for the length, so 32767 words (65534 bytes) is the most that fits.
  if (length > 0xffff) return false;
  std::vector<char> data;
  data.reserve(7 + length);
  for (int b : {0xFD, 0, 0, 0, 0, static_cast<int>(length & 0xff), static_cast<int>(length >> 8)})
    data.push_back(static_cast<char>(b));
  for (std::int16_t w : words) {
    // Unsigned, so the shift brings in zeros: -2 is stored as FE FF.
    const auto u = static_cast<std::uint16_t>(w);
    data.push_back(static_cast<char>(u & 0xff));
    data.push_back(static_cast<char>(u >> 8));
  }
  std::filesystem::path temp = path;
  temp += ".part";
  {
    // The inner block ends the stream's life, and so closes the file, before the rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out.write(data.data(), static_cast<std::streamsize>(data.size()))) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (!ec) return true;
  std::filesystem::remove(temp, ec);
  return false;
}

}  // namespace bankbuild
