#pragma once
// How the 640 x 350 screen becomes a window's picture. A monitor of the day
// showed it as 4:3, so its pixels are 1.37 times taller than wide. To stay
// sharp it is scaled as if by nearest-neighbour to a whole multiple and then
// smoothly (bilinear) to the frame; the two steps are folded into one pass
// of precomputed taps, done on the CPU so no graphics driver is needed.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace brindell {

struct FrameRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const FrameRect&) const = default;
};

struct FrameSize {
  int w = 0, h = 0;
  bool operator==(const FrameSize&) const = default;
};

inline constexpr FrameSize kDefaultWindow{1280, 960};
// The smallest window in which the 8 x 14 text stays readable, at a display
// scale of 1: the screen at about its own size.
inline constexpr FrameSize kReadableWindow{640, 480};

// The largest 4:3 size no bigger than w x h.
FrameSize fit4by3(int w, int h);
// The 4:3 rectangle centred in an output of w x h; the rest is black bars.
FrameRect frameIn(int w, int h);
// The other way: the pixel of a `source`-sized screen that the output point
// (x, y) shows, with the screen drawn into `frame`; none on the bars.
struct SourcePoint {
  int x = 0, y = 0;
  bool operator==(const SourcePoint&) const = default;
};
std::optional<SourcePoint> sourcePointAt(FrameRect frame, FrameSize source, int x, int y);
// The window on a desktop that leaves room w x h (its usable area less the
// window's borders) at a display scale (1 at 96 dpi): first the largest
// 4:3 size that fits the room with a margin, never smaller than the
// readable minimum, which grows with the scale but always fits the room.
struct WindowSizes {
  FrameSize first, minimum;
  bool operator==(const WindowSizes&) const = default;
};
WindowSizes windowSizes(int roomW, int roomH, double scale);
// The display scale a desktop asks for: GDK_SCALE when set (a whole
// number), else the X resources' Xft.dpi over 96, else 1.
double desktopScale(const char* gdkScale, std::string_view xResources);
// The whole multiples of the intermediate picture: the smallest that reach
// the frame in each direction, so the smooth step only shrinks a little.
FrameSize sharpFactors(FrameSize source, FrameSize frame);

// One output pixel along an axis: source pixels a and b mixed as
// a * (256 - weight) + b * weight, over 256.
struct Tap {
  int a = 0, b = 0;
  std::uint32_t weight = 0;
};
// Taps for scaling `source` pixels by `factor` (nearest) and then to `out`
// pixels (bilinear, pixel centres aligned).
std::vector<Tap> axisTaps(int source, int factor, int out);
// The source pixel each of `out` pixels shows when scaled by nearest-neighbour
// alone, pixel centres aligned: whole pixels repeated (350 rows to 480 repeat
// each row once or twice), so every pixel keeps one of the 16 colours. For
// pictures that must hold the screen's own colours only, such as a GIF's.
std::vector<int> nearestAxis(int source, int out);

// Output rows first..last; empty when last < first.
struct RowSpan {
  int first = 0, last = -1;
  bool empty() const { return last < first; }
};

class FrameScaler {
 public:
  // Prepares for pictures of `source` colour numbers drawn as `out` pixels.
  void resize(FrameSize source, FrameSize out);
  FrameSize out() const { return out_; }
  // Draws colour numbers (row by row) into `out`, 32-bit pixels `pitch`
  // apart from row to row. Each palette entry holds four 8-bit channels in
  // any order.
  void draw(std::span<const std::uint8_t> pixels, std::span<const std::uint32_t, 16> palette, std::uint32_t* out,
            int pitch);
  // The same for only the output rows that show source rows from..to (a
  // change there); the others are left as they are. Returns the rows drawn.
  RowSpan drawRows(std::span<const std::uint8_t> pixels, std::span<const std::uint32_t, 16> palette, std::uint32_t* out,
                   int pitch, int from, int to);
  // The same for only the output pixels that show the source rectangle
  // x1..x2, y1..y2. Returns the output rectangle drawn (w 0 when none).
  FrameRect drawRect(std::span<const std::uint8_t> pixels, std::span<const std::uint32_t, 16> palette,
                     std::uint32_t* out, int pitch, int x1, int y1, int x2, int y2);

 private:
  // Source row `row` scaled across, output columns from..to.
  const std::uint32_t* scaledRow(std::span<const std::uint8_t> pixels, int row,
                                 std::span<const std::uint32_t, 16> palette, int from, int to);

  FrameSize source_, out_;
  std::vector<Tap> xs_, ys_;
  // For each source column, the first and last output columns that show
  // it (first > last when none does).
  std::vector<int> firstOut_, lastOut_;
  // The last two source rows scaled across, for the vertical mix.
  std::vector<std::uint32_t> rows_[2];
  int rowOf_[2] = {-1, -1};
};

}  // namespace brindell
