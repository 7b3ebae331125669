#include "output/frame_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "machine/screen.h"

namespace brindell {
namespace {

TEST(FrameGeometry, FrameKeepsFourByThreeWithBarsAndTheFirstWindowFitsTheDesktop) {
  EXPECT_EQ(frameIn(1280, 960), (FrameRect{0, 0, 1280, 960}));
  EXPECT_EQ(frameIn(1920, 1080), (FrameRect{240, 0, 1440, 1080}));  // bars left and right
  EXPECT_EQ(frameIn(1280, 1200), (FrameRect{0, 120, 1280, 960}));   // bars above and below
  EXPECT_EQ(frameIn(641, 481), (FrameRect{0, 0, 641, 480}));

  EXPECT_EQ(sharpFactors({640, 350}, {1280, 960}), (FrameSize{2, 3}));
  EXPECT_EQ(sharpFactors({640, 350}, {320, 240}), (FrameSize{1, 1}));
}

// A click in a window, or a tap on a canvas, found on the screen: through the
// frame, bars and all.
TEST(FrameGeometry, APointOfTheFrameIsAPixelOfTheScreenAndTheBarsAreNone) {
  const FrameSize screen{640, 350};
  struct Case {
    FrameRect frame;
    int x, y;
    std::optional<SourcePoint> at;
  } cases[] = {
      {{0, 0, 1280, 960}, 0, 0, SourcePoint{0, 0}},         {{0, 0, 1280, 960}, 1279, 959, SourcePoint{639, 349}},
      {{0, 0, 1280, 960}, 641, 480, SourcePoint{320, 175}}, {{0, 0, 1280, 960}, 1280, 10, std::nullopt},
      {{240, 0, 1440, 1080}, 239, 500, std::nullopt},       {{240, 0, 1440, 1080}, 240, 1079, SourcePoint{0, 349}},
      {{0, 120, 1280, 960}, 10, 119, std::nullopt},         {{0, 120, 1280, 960}, 10, 120, SourcePoint{5, 0}},
      {{0, 0, 388, 291}, 387, 290, SourcePoint{638, 348}},  {{0, 0, 0, 0}, 0, 0, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sourcePointAt(c.frame, screen, c.x, c.y), c.at)
        << c.frame.x << "," << c.frame.y << " " << c.x << "," << c.y;
}

TEST(WindowSizes, TheLargest4by3ThatFitsComfortablyAndAReadableMinimumAtTheDesktopsScale) {
  struct Case {
    int roomW, roomH;
    double scale;
    WindowSizes expected;
  } cases[] = {
      {3840, 2100, 2.0, {{2520, 1890}, {1280, 960}}},  // a 4K screen at twice the size
      {3840, 2100, 1.0, {{2520, 1890}, {640, 480}}},  {2560, 1400, 1.0, {{1680, 1260}, {640, 480}}},
      {1920, 1040, 1.5, {{1248, 936}, {960, 720}}},   {1366, 700, 1.0, {{840, 630}, {640, 480}}},  // a laptop
      {600, 400, 1.0, {{533, 399}, {533, 399}}},  // smaller than readable: all there is
      {1366, 700, 2.0, {{933, 699}, {933, 699}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(windowSizes(c.roomW, c.roomH, c.scale), c.expected) << c.roomW << "x" << c.roomH << " at " << c.scale;
}

TEST(WindowSizes, TheDesktopScaleComesFromGdkScaleOrXftDpi) {
  struct Case {
    const char* gdkScale;
    const char* resources;
    double scale;
  } cases[] = {
      {"2", "Xft.dpi:\t96\n", 2.0},      {nullptr, "Xcursor.size:\t24\nXft.dpi:\t144\n", 1.5},
      {"", "Xft.dpi: 192\n", 2.0},       {nullptr, "", 1.0},
      {"zero", "Xft.dpi:\tlots\n", 1.0}, {nullptr, "Other.Xft.dpi:\t192\n", 1.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(desktopScale(c.gdkScale, c.resources), c.scale)
        << (c.gdkScale ? c.gdkScale : "-") << " " << c.resources;
}

TEST(FrameScale, TapsStayInRangeInOrderAndMissNoSourcePixel) {
  struct Case {
    int source, out;
  } cases[] = {{350, 960}, {640, 1280}, {640, 1440}, {350, 1080}, {350, 240}, {640, 333}};
  for (const auto& c : cases) {
    const int factor = sharpFactors({c.source, c.source}, {c.out, c.out}).w;
    const auto taps = axisTaps(c.source, factor, c.out);
    ASSERT_EQ(static_cast<int>(taps.size()), c.out);
    std::vector<bool> seen(static_cast<std::size_t>(c.source));
    int last = 0;
    for (const Tap& t : taps) {
      ASSERT_GE(t.a, last);
      ASSERT_TRUE(t.b == t.a || t.b == t.a + 1) << c.source << "->" << c.out;
      ASSERT_LT(t.b, c.source);
      ASSERT_LT(t.weight, 256u);
      seen[static_cast<std::size_t>(t.a)] = true;
      if (t.weight > 0) seen[static_cast<std::size_t>(t.b)] = true;
      last = t.a;
    }
    if (c.out >= c.source) {
      EXPECT_TRUE(std::ranges::all_of(seen, [](bool s) { return s; })) << c.source << "->" << c.out;
    }
  }
  // A whole multiple is pure nearest-neighbour.
  for (const Tap& t : axisTaps(640, 2, 1280)) EXPECT_EQ(t.weight, 0u);
}

// Nearest-neighbour alone: every source pixel repeated whole, evenly (350
// rows to 480 repeat each once or twice), in order.
TEST(FrameScale, NearestRepeatsEveryPixelWholeAndEvenly) {
  struct Case {
    int source, out, fewest, most;
  } cases[] = {{350, 480, 1, 2}, {640, 640, 1, 1}, {640, 1280, 2, 2}, {350, 960, 2, 3}, {350, 1440, 4, 5}};
  for (const auto& c : cases) {
    const auto map = nearestAxis(c.source, c.out);
    ASSERT_EQ(static_cast<int>(map.size()), c.out);
    std::vector<int> repeats(static_cast<std::size_t>(c.source));
    for (std::size_t i = 0; i < map.size(); ++i) {
      ASSERT_TRUE(map[i] >= 0 && map[i] < c.source);
      if (i > 0) { ASSERT_TRUE(map[i] == map[i - 1] || map[i] == map[i - 1] + 1) << c.source << "->" << c.out; }
      ++repeats[static_cast<std::size_t>(map[i])];
    }
    EXPECT_EQ(std::ranges::min(repeats), c.fewest) << c.source << "->" << c.out;
    EXPECT_EQ(std::ranges::max(repeats), c.most) << c.source << "->" << c.out;
  }
}

TEST(FrameScale, OnePixelLineStaysSharpAndDrawingKeepsToItsArea) {
  std::vector<std::uint8_t> pixels(kScreenWidth * kScreenHeight, 0);
  std::fill_n(pixels.begin() + 100 * kScreenWidth, kScreenWidth, std::uint8_t{15});  // row 100 white
  std::array<std::uint32_t, 16> palette{};
  palette[15] = 0x00FFFFFF;

  constexpr int kPitch = 1300;
  constexpr std::uint32_t kUntouched = 0xDEADBEEF;
  std::vector<std::uint32_t> out(kPitch * 960, kUntouched);
  FrameScaler scaler;
  scaler.resize({kScreenWidth, kScreenHeight}, {1280, 960});
  scaler.draw(pixels, palette, out.data(), kPitch);

  int white = 0, mixed = 0;
  for (int y = 0; y < 960; ++y) {
    const std::uint32_t v = out[static_cast<std::size_t>(y) * kPitch + 640];
    if (v == 0x00FFFFFF) ++white;
    else if (v != 0) ++mixed;
    EXPECT_EQ(out[static_cast<std::size_t>(y) * kPitch + 1280], kUntouched);  // past the frame's width
  }
  // A source row is 2.74 output rows tall: at least two of them solid, at
  // most one soft edge on each side.
  EXPECT_GE(white, 2);
  EXPECT_LE(mixed, 2);
  EXPECT_NEAR(white + mixed, 3, 1);
}

// Redrawing the rows a change touched gives the same picture as drawing it
// all again, and leaves the other rows alone.
TEST(FrameScale, RedrawingTheChangedRowsMatchesAWholeDraw) {
  std::array<std::uint32_t, 16> palette{};
  for (std::uint32_t i = 0; i < 16; ++i) palette[i] = i * 0x00111111u;
  std::vector<std::uint8_t> pixels(kScreenWidth * kScreenHeight, 2);
  constexpr int kW = 1000, kH = 750;  // not a whole multiple: rows mix
  FrameScaler scaler;
  scaler.resize({kScreenWidth, kScreenHeight}, {kW, kH});
  std::vector<std::uint32_t> partial(kW * kH);
  scaler.draw(pixels, palette, partial.data(), kW);
  const std::vector<std::uint32_t> before = partial;

  for (int y = 200; y <= 208; ++y) std::fill_n(pixels.begin() + y * kScreenWidth + 300, 9, std::uint8_t{14});
  const RowSpan drawn = scaler.drawRows(pixels, palette, partial.data(), kW, 200, 208);
  std::vector<std::uint32_t> whole(kW * kH);
  scaler.draw(pixels, palette, whole.data(), kW);

  EXPECT_EQ(partial, whole);
  ASSERT_FALSE(drawn.empty());
  EXPECT_NEAR(drawn.first, 200.0 * kH / kScreenHeight, 2);
  EXPECT_NEAR(drawn.last, 209.0 * kH / kScreenHeight, 2);
  for (int y = 0; y < kH; ++y) {
    const bool same = std::equal(before.begin() + y * kW, before.begin() + (y + 1) * kW, whole.begin() + y * kW);
    if (!same) { EXPECT_TRUE(y >= drawn.first && y <= drawn.last) << y; }
  }
  EXPECT_TRUE(scaler.drawRows(pixels, palette, partial.data(), kW, 1, 0).empty());
}

// What the window does each frame: the rectangles the screen changed in,
// each scaled on its own, give the same picture as drawing it all again,
// and nothing outside them is touched. At sizes that scale up, up by a
// whole multiple, and down.
TEST(FrameScale, RedrawingTheChangedRectanglesMatchesAWholeDraw) {
  std::array<std::uint32_t, 16> palette{};
  for (std::uint32_t i = 0; i < 16; ++i) palette[i] = i * 0x00111111u;
  for (const FrameSize size : {FrameSize{1296, 972}, FrameSize{1280, 960}, FrameSize{600, 450}}) {
    Screen screen;
    screen.fillBox(0, 0, kScreenWidth - 1, kScreenHeight - 1, 2);
    FrameScaler scaler;
    scaler.resize({kScreenWidth, kScreenHeight}, size);
    const auto count = static_cast<std::size_t>(size.w * size.h);
    std::vector<std::uint32_t> partial(count);
    scaler.draw(screen.pixels(), palette, partial.data(), size.w);
    const std::vector<std::uint32_t> before = partial;

    const std::uint64_t shown = screen.generation();
    screen.fillBox(31, 40, 33, 49, 14);    // across a band's edge
    screen.fillBox(128, 60, 130, 69, 13);  // at a band's first column
    screen.fillBox(300, 41, 305, 47, 9);   // the same rows, apart
    screen.line(639, 200, 639, 349, 5);    // the last column and row
    screen.fillBox(0, 0, 0, 0, 7);         // the first pixel
    std::vector<std::uint8_t> outside(count, 1);
    screen.forEachChangedRect(shown, 4, 1, [&](int x1, int y1, int x2, int y2) {
      const FrameRect r = scaler.drawRect(screen.pixels(), palette, partial.data(), size.w, x1, y1, x2, y2);
      ASSERT_GT(r.w, 0);
      for (int y = r.y; y < r.y + r.h; ++y) std::fill_n(outside.begin() + y * size.w + r.x, r.w, std::uint8_t{0});
    });
    std::vector<std::uint32_t> whole(count);
    scaler.draw(screen.pixels(), palette, whole.data(), size.w);

    EXPECT_EQ(partial, whole) << size.w;
    std::size_t redrawn = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (outside[i]) EXPECT_EQ(partial[i], before[i]) << size.w << " at " << i;
      else ++redrawn;
    }
    EXPECT_LT(redrawn, count / 10) << size.w;  // a few small places, not whole rows
  }
}

}  // namespace
}  // namespace brindell
