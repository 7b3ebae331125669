#pragma once
// Writes pictures of the screen (or any image of colour numbers) as PNG files
// whose palette is the 16 colours, so that each pixel's colour number can be
// read back from the file; and scaled pictures as plain RGB files.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brindell {

// pixels: width * height colour numbers 0..15, row by row. Returns false,
// leaving no partial file behind, when the file cannot be written.
bool writePalettePng(const std::string& path, int width, int height, std::span<const std::uint8_t> pixels);
// pixels: width * height colours 0x00RRGGBB, row by row; 8 bits a channel.
bool writeRgbPng(const std::string& path, int width, int height, std::span<const std::uint32_t> pixels);

// The same picture as writeRgbPng's, as the bytes of a PNG file, for a
// caller that chooses how the file is made; none when it cannot be made.
std::optional<std::vector<std::uint8_t>> encodeRgbPng(int width, int height, std::span<const std::uint32_t> pixels);

// rgba: width * height pixels of four bytes (red, green, blue, alpha), for
// pictures that are not screens, such as the program's icons.
bool writeRgbaPng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace brindell
