#pragma once
// Reads an animated GIF back with giflib's own reader, frame by frame as a
// browser shows it: each frame drawn over the last (transparent pixels
// leaving it as it was), with its delay and the rectangle it stored.
#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brindell::testing {

struct GifFrame {
  int x = 0, y = 0, w = 0, h = 0;  // the rectangle stored
  int delay = 0;                   // hundredths of a second
  int disposal = 0;
  std::vector<std::uint8_t> picture;  // the whole canvas after it, as palette indices
};

struct Gif {
  int w = 0, h = 0;
  std::vector<GifColorType> palette;
  std::optional<int> loops;  // the NETSCAPE2.0 count; 0 for ever
  std::vector<GifFrame> frames;
  int totalDelay() const {
    int sum = 0;
    for (const auto& f : frames) sum += f.delay;
    return sum;
  }
};

inline std::optional<Gif> readGif(std::span<const std::uint8_t> bytes) {
  struct Source {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
  } source{bytes};
  const auto read = [](GifFileType* gif, GifByteType* out, int n) {
    auto& s = *static_cast<Source*>(gif->UserData);
    const std::size_t take = std::min(static_cast<std::size_t>(n), s.bytes.size() - s.at);
    std::memcpy(out, s.bytes.data() + s.at, take);
    s.at += take;
    return static_cast<int>(take);
  };
  int error = 0;
  GifFileType* gif = DGifOpen(&source, read, &error);
  if (!gif) return std::nullopt;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return std::nullopt;
  }
  Gif out;
  out.w = gif->SWidth;
  out.h = gif->SHeight;
  if (gif->SColorMap) out.palette.assign(gif->SColorMap->Colors, gif->SColorMap->Colors + gif->SColorMap->ColorCount);
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(out.w) * static_cast<std::size_t>(out.h));
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& b = image.ExtensionBlocks[e];
      if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
          std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 && image.ExtensionBlocks[e + 1].ByteCount == 3)
        out.loops = image.ExtensionBlocks[e + 1].Bytes[1] | image.ExtensionBlocks[e + 1].Bytes[2] << 8;
    }
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &control);
    const GifImageDesc& d = image.ImageDesc;
    GifFrame frame{d.Left, d.Top, d.Width, d.Height, control.DelayTime, control.DisposalMode, {}};
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const int index = image.RasterBits[y * d.Width + x];
        if (index != control.TransparentColor && d.Left + x < out.w && d.Top + y < out.h)
          canvas[static_cast<std::size_t>(d.Top + y) * static_cast<std::size_t>(out.w) + d.Left + x] =
              static_cast<std::uint8_t>(index);
      }
    frame.picture = canvas;
    out.frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &error);
  return out;
}

// The picture a screen of colour numbers makes at w x h when every row and
// column is repeated whole, worked out here on its own.
inline std::vector<std::uint8_t> repeatedPixels(std::span<const std::uint8_t> screen, int sw, int sh, int w, int h) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    // The source row whose span holds this row's centre.
    const int row = static_cast<int>((y + 0.5) * sh / h);
    for (int x = 0; x < w; ++x)
      out.push_back(screen[static_cast<std::size_t>(row) * static_cast<std::size_t>(sw) +
                           static_cast<std::size_t>((x + 0.5) * sw / w)]);
  }
  return out;
}

}  // namespace brindell::testing
