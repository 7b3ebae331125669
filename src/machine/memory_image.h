#pragma once
// Memory-image files (BSAVE's): a 7-byte header (the marker, segment and
// offset words, the payload's length) and the payload, little-endian words.
#include <array>
#include <cstddef>

namespace brindell {

inline constexpr std::size_t kImageHeaderBytes = 7;
inline constexpr unsigned char kImageMarker = 0xFD;
// Where the header holds the payload's length, a little-endian word.
inline constexpr std::size_t kImageLengthAt = 5;

// The header of a file of `bytes` of payload, as BSAVE writes it (segment
// and offset 0).
constexpr std::array<unsigned char, kImageHeaderBytes> imageHeader(std::size_t bytes) {
  std::array<unsigned char, kImageHeaderBytes> header{kImageMarker};
  header[kImageLengthAt] = static_cast<unsigned char>(bytes & 0xff);
  header[kImageLengthAt + 1] = static_cast<unsigned char>((bytes >> 8) & 0xff);
  return header;
}

}  // namespace brindell
