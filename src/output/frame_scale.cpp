/*
 * Fits a 4:3 picture into a window, maps positions back to the source and scales colour-number
 * pixels to 32-bit ones. Scaling acts as if the source were enlarged by whole factors and then
 * sampled smoothly at the output size, so only pixels at the borders between source pixels are
 * mixed. FrameScaler::resize() works this out per column and row and has to come before any
 * drawing. draw() and drawRows() both lead to drawRect(), which redraws just the output pixels
 * that a source rectangle touches.
 */
#include "output/frame_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace brindell {

namespace {

// Mixes four 8-bit channels at once, two at a time in 16-bit lanes.
std::uint32_t mix(std::uint32_t p, std::uint32_t q, std::uint32_t weight) {
  if (weight == 0) return p;
  const std::uint32_t keep = 256 - weight;
  // Weights run from 0 to 256, so a lane reaches at most 255 * 256 and never spills into its
  // neighbour. Mixing 200 with 100 at weight 64 gives (200 * 192 + 100 * 64) / 256 = 175.
  const std::uint32_t even = (((p & 0x00FF00FFu) * keep + (q & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  const std::uint32_t odd = ((((p >> 8) & 0x00FF00FFu) * keep + ((q >> 8) & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  return even | (odd << 8);
}

}  // namespace

// The tighter side decides: 1920 x 1080 gives 1440 x 1080, and 800 x 1000 gives 800 x 600.
// Divisions round down, so the result never exceeds the room.
FrameSize fit4by3(int w, int h) {
  const int width = std::min(w, h * 4 / 3);
  return {width, width * 3 / 4};
}

FrameRect frameIn(int w, int h) {
  // Raising the room to at least 4 x 3 keeps the frame from having no size; in a smaller window it
  // sticks out at the right and bottom, as the offsets stop at 0.
  const FrameSize s = fit4by3(std::max(w, 4), std::max(h, 3));
  return {std::max((w - s.w) / 2, 0), std::max((h - s.h) / 2, 0), s.w, s.h};
}

std::optional<SourcePoint> sourcePointAt(FrameRect frame, FrameSize source, int x, int y) {
  if (frame.w <= 0 || frame.h <= 0 || x < frame.x || y < frame.y || x >= frame.x + frame.w || y >= frame.y + frame.h)
    return std::nullopt;
  const auto along = [](int offset, int size, int sourceSize) {
    // The offset is below size, so the result stays below sourceSize: offset 639 of 640 on a 320
    // wide source gives 319. The product is 64-bit so that it cannot overflow.
    return static_cast<int>(static_cast<std::int64_t>(offset) * sourceSize / size);
  };
  return SourcePoint{along(x - frame.x, frame.w, source.w), along(y - frame.y, frame.h, source.h)};
}

WindowSizes windowSizes(int roomW, int roomH, double scale) {
  // A tenth of the room is left around the window, for the desktop to show.
  constexpr double kComfort = 0.9;
  const FrameSize room = fit4by3(roomW, roomH);
  const FrameSize wanted = fit4by3(static_cast<int>(kReadableWindow.w * std::max(scale, 1.0)),
                                   static_cast<int>(kReadableWindow.h * std::max(scale, 1.0)));
  // Where the readable size does not fit, the whole room is the minimum. Comparing widths is
  // enough, both being 4:3.
  const FrameSize minimum = wanted.w <= room.w ? wanted : room;
  FrameSize first = fit4by3(static_cast<int>(roomW * kComfort), static_cast<int>(roomH * kComfort));
  // A minimum above nine tenths of the room wins over the margin.
  if (first.w < minimum.w) first = minimum;
  return {first, minimum};
}

double desktopScale(const char* gdkScale, std::string_view xResources) {
  if (gdkScale && *gdkScale) {
    // Text that is no number gives 0 and, like a factor outside 1 to 8, falls through to the
    // resources.
    const int n = std::atoi(gdkScale);
    if (n >= 1 && n <= 8) return n;
  }
  constexpr std::string_view kDpi = "Xft.dpi:";
  for (std::size_t at = xResources.find(kDpi); at != std::string_view::npos; at = xResources.find(kDpi, at + 1)) {
    // Counts only at the start of a line, so a longer key ending in the same text is passed over.
    if (at != 0 && xResources[at - 1] != '\n') continue;
    // Copied into a string because atof() needs a terminator, which a view lacks. A value of 192
    // gives a scale of 2; one out of range lets the search go on.
    const double dpi = std::atof(std::string(xResources.substr(at + kDpi.size(), 16)).c_str());
    if (dpi >= 48 && dpi <= 960) return dpi / 96.0;
  }
  return 1.0;
}

FrameSize sharpFactors(FrameSize source, FrameSize frame) {
  // Rounds up, so the enlarged picture is never smaller than the frame: 960 from 320 gives 3, and
  // 1000 gives 4.
  auto reach = [](int target, int from) { return std::max((target + from - 1) / std::max(from, 1), 1); };
  return {reach(frame.w, source.w), reach(frame.h, source.h)};
}

// Source 2, factor 2 and out 3 sample the 4 enlarged pixels at 0.17, 1.5 and 2.83. The outer two
// fall within one source pixel and get weight 0; the middle one lies between pixels 0 and 1 and
// gets weight 128.
std::vector<Tap> axisTaps(int source, int factor, int out) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(out, 0)));
  const int upscaled = source * factor;
  for (int i = 0; i < out; ++i) {
    // The centre of output pixel i on the upscaled picture.
    const double u = std::clamp((i + 0.5) * upscaled / out - 0.5, 0.0, upscaled - 1.0);
    const int u0 = static_cast<int>(u);
    const int u1 = std::min(u0 + 1, upscaled - 1);
    Tap& t = taps[static_cast<std::size_t>(i)];
    t.a = u0 / factor;
    t.b = u1 / factor;
    t.weight = t.a == t.b ? 0 : static_cast<std::uint32_t>(std::lround((u - u0) * 256.0));
    // A fraction just under 1 can round to 256, which is all b; stored as a plain tap, it is
    // copied without mixing.
    if (t.weight == 256) t = {t.b, t.b, 0};
  }
  return taps;
}

// Takes the source pixel under each output pixel's centre, in whole numbers: 2 to 5 gives 0, 0, 1,
// 1, 1. The result never descends, which lets it be searched by halving.
std::vector<int> nearestAxis(int source, int out) {
  std::vector<int> map(static_cast<std::size_t>(std::max(out, 0)));
  for (int i = 0; i < out; ++i)
    map[static_cast<std::size_t>(i)] =
        static_cast<int>((2 * static_cast<std::int64_t>(i) + 1) * source / (2 * static_cast<std::int64_t>(out)));
  return map;
}

void FrameScaler::resize(FrameSize source, FrameSize out) {
  if (source == source_ && out == out_) return;
  source_ = source;
  out_ = out;
  const FrameSize f = sharpFactors(source, out);
  xs_ = axisTaps(source.w, f.w, out.w);
  ys_ = axisTaps(source.h, f.h, out.h);
  // An impossible range to start with, so a source column that no output pixel uses adds nothing
  // to the bounds in drawRect().
  firstOut_.assign(static_cast<std::size_t>(std::max(source.w, 0)), out.w);
  lastOut_.assign(static_cast<std::size_t>(std::max(source.w, 0)), -1);
  for (int x = 0; x < out.w; ++x) {
    const Tap& t = xs_[static_cast<std::size_t>(x)];
    // At weight 0 b has no share in the pixel, so only a is recorded.
    for (const int c : {t.a, t.weight > 0 ? t.b : t.a}) {
      firstOut_[static_cast<std::size_t>(c)] = std::min(firstOut_[static_cast<std::size_t>(c)], x);
      lastOut_[static_cast<std::size_t>(c)] = std::max(lastOut_[static_cast<std::size_t>(c)], x);
    }
  }
  for (auto& row : rows_) row.assign(static_cast<std::size_t>(out.w), 0);
  rowOf_[0] = rowOf_[1] = -1;
}

// Only columns from..to are filled, so a cached row serves only calls with the same range. The
// lower-numbered row is replaced, so asking for t.a and then t.b leaves the first pointer's row in
// place.
const std::uint32_t* FrameScaler::scaledRow(std::span<const std::uint8_t> pixels, int row,
                                            std::span<const std::uint32_t, 16> palette, int from, int to) {
  for (int k = 0; k < 2; ++k)
    if (rowOf_[k] == row) return rows_[k].data();
  // Rows come in order, so the older of the two is the one to replace.
  const int k = rowOf_[0] < rowOf_[1] ? 0 : 1;
  const std::uint8_t* source = pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(source_.w);
  std::uint32_t* scaled = rows_[k].data();
  for (int x = from; x <= to; ++x) {
    const Tap& t = xs_[static_cast<std::size_t>(x)];
    scaled[x] = mix(palette[source[t.a] & 15], palette[source[t.b] & 15], t.weight);
  }
  rowOf_[k] = row;
  return rows_[k].data();
}

void FrameScaler::draw(std::span<const std::uint8_t> pixels, std::span<const std::uint32_t, 16> palette,
                       std::uint32_t* out, int pitch) {
  drawRows(pixels, palette, out, pitch, 0, source_.h - 1);
}

RowSpan FrameScaler::drawRows(std::span<const std::uint8_t> pixels, std::span<const std::uint32_t, 16> palette,
                              std::uint32_t* out, int pitch, int from, int to) {
  const FrameRect drawn = drawRect(pixels, palette, out, pitch, 0, from, source_.w - 1, to);
  if (drawn.w == 0) return {};
  return {drawn.y, drawn.y + drawn.h - 1};
}

FrameRect FrameScaler::drawRect(std::span<const std::uint8_t> pixels, std::span<const std::uint32_t, 16> palette,
                                std::uint32_t* out, int pitch, int x1, int y1, int x2, int y2) {
  FrameRect drawn;
  if (pixels.size() < static_cast<std::size_t>(source_.w) * static_cast<std::size_t>(source_.h)) return drawn;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, source_.w - 1);
  int left = out_.w, right = -1;
  // Joins the output columns of the changed source columns, including those that only mix one in.
  for (int c = x1; c <= x2; ++c) {
    left = std::min(left, firstOut_[static_cast<std::size_t>(c)]);
    right = std::max(right, lastOut_[static_cast<std::size_t>(c)]);
  }
  if (right < left) return drawn;
  rowOf_[0] = rowOf_[1] = -1;  // the pixels are new
  const std::size_t bytes = static_cast<std::size_t>(right - left + 1) * sizeof(std::uint32_t);
  auto changed = [&](int row) { return row >= y1 && row <= y2; };
  int top = -1, bottom = -1;
  // Moved to the first column drawn; pitch therefore counts pixels, not bytes.
  out += left;
  for (int y = 0; y < static_cast<int>(ys_.size()); ++y, out += pitch) {
    const Tap& t = ys_[static_cast<std::size_t>(y)];
    // An output row is redrawn if either source row it mixes has changed, so one changed row can
    // also reach the blended rows beside it.
    if (!changed(t.a) && !(t.weight > 0 && changed(t.b))) continue;
    if (top < 0) top = y;
    bottom = y;
    const std::uint32_t* a = scaledRow(pixels, t.a, palette, left, right) + left;
    if (t.weight == 0) {
      std::memcpy(out, a, bytes);
    } else {
      const std::uint32_t* b = scaledRow(pixels, t.b, palette, left, right) + left;
      for (int x = 0; x <= right - left; ++x) out[x] = mix(a[x], b[x], t.weight);
    }
  }
  if (top < 0) return drawn;
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace brindell
