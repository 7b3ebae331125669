#pragma once
// The machine's 8 x 14 text font: printable ASCII, one byte per pixel row,
// the top bit the leftmost pixel.
#include <array>
#include <cstdint>

namespace brindell {

using Glyph = std::array<std::uint8_t, 14>;
inline constexpr int kGlyphCount = 0x7f - 0x20;
extern const std::array<Glyph, kGlyphCount> kFontGlyphs;

// Characters outside printable ASCII show as a blank cell.
inline const Glyph& glyphFor(unsigned char c) {
  static constexpr Glyph blank{};
  return (c >= 0x20 && c < 0x7f) ? kFontGlyphs[c - 0x20] : blank;
}

}  // namespace brindell
