/*
 * Draws sample decorated trees from the picture bank and writes four of them, two by two, into one
 * PNG. tierOutline gives each row's half width about the centre; foliage paints that shape, and
 * Placer reads the same array to keep decorations inside it. Foliage goes down first, then stand,
 * topper and decorations, because Replace puts overwrite whatever is already there. The seeds are
 * constants, so the same bank gives the same picture. renderSampleTree draws the first of the four
 * scenes without its frame, on a screen the caller supplies.
 */
#include <array>
#include <cstdlib>
#include <vector>

#include "assets/catalogue.h"
#include "machine/screen.h"
#include "output/png/png_writer.h"
#include "sheets.h"

namespace bankbuild {
namespace {

namespace cat = brindell::catalogue;
using brindell::PutMode;
using brindell::Screen;

constexpr int kRows = brindell::kTreeRows;
using brindell::kTreeTop;

// A fir outline in five tiers, each wider than the one above it.
std::array<int, kRows> tierOutline(int topRow) {
  // Zero marks a row with no foliage, so the rows above topRow stay bare.
  std::array<int, kRows> w{};
  const int tierHeight = (kRows - topRow) / 5;
  for (int r = topRow; r < kRows; ++r) {
    // The cap at 4 gives the rows left over by the division to the last tier, where f may reach
    // tierHeight or more and the width keeps growing. At least five rows must lie below topRow, or
    // tierHeight is zero.
    const int k = std::min(4, (r - topRow) / tierHeight), f = (r - topRow) - k * tierHeight;
    // Half widths: tier 0 grows from 6 towards 46, then tier 1 starts back at 32, which makes the
    // notch between tiers.
    const int top = 6 + k * 26, bottom = 46 + k * 32;
    w[static_cast<std::size_t>(r)] = top + (bottom - top) * f / tierHeight;
  }
  return w;
}

// Deterministic positions for the decorations, so the sample changes only
// when the pictures do.
class Placer {
 public:
  Placer(const std::array<int, kRows>& outline, std::uint32_t seed) : outline_(outline), s_(seed) {}
  // A spot whose whole block lies on the foliage and clear of earlier ones.
  bool find(int w, int h, int& x, int& y) {
    // The limit ends the search on a crowded tree; x and y then hold the last rejected spot.
    for (int attempt = 0; attempt < 4000; ++attempt) {
      x = 251 + static_cast<int>(next() % 378u);
      y = kTreeTop + static_cast<int>(next() % 259u);
      if (fits(x, y, w, h)) {
        // Stored with a two-pixel margin: a block 10 wide at x 300 covers 300 to 309 and is kept
        // as 298 to 311, so the next may start at 312.
        taken_.push_back({x - 2, y - 2, x + w + 1, y + h + 1});
        return true;
      }
    }
    return false;
  }

 private:
  struct Box {
    int x1, y1, x2, y2;
  };
  std::uint32_t next() {
    // A linear congruential step that wraps at 32 bits; the low bits of such a sequence repeat
    // quickly, so the lowest eight are dropped.
    s_ = s_ * 1664525u + 1013904223u;
    return s_ >> 8;
  }
  bool fits(int x, int y, int w, int h) const {
    if (y + h - 1 > 300) return false;
    for (int r = y; r < y + h; ++r) {
      const int half = outline_[static_cast<std::size_t>(r - kTreeTop)];
      // These limits are the columns the texture fill leaves visible, 441 - half to 438 + half;
      // the solid fills reach one pixel further on both sides.
      if (half == 0 || x < 441 - half || x + w - 1 > 438 + half) return false;
    }
    for (const Box& b : taken_)
      if (x <= b.x2 && x + w - 1 >= b.x1 && y <= b.y2 && y + h - 1 >= b.y1) return false;
    return true;
  }
  const std::array<int, kRows>& outline_;
  std::vector<Box> taken_;
  std::uint32_t s_;
};

enum class Fill { Texture, DarkGreen, LightGreen };

struct Scene {
  Fill fill;
  cat::Index stand;
  cat::Topper topper;
  std::uint32_t seed;
};

void frame(Screen& s) {
  s.box(240, 0, 639, 349, 8);
  s.box(241, 1, 638, 348, 8);
  s.box(242, 2, 637, 347, 7);
  s.box(0, 0, 233, 58, 8);
  s.box(1, 1, 232, 57, 8);
  s.box(2, 2, 231, 56, 7);
  s.box(0, 312, 233, 345, 4);
  s.box(1, 313, 232, 344, 4);
  s.box(2, 314, 231, 343, 12);
  s.setColour(2);
  s.locate(2, 8);
  s.print("Brindell", true);
  s.locate(24, 5);
  s.print("Isn't it beautiful?", false);
}

void foliage(Screen& s, std::span<const std::int16_t> bank, const std::array<int, kRows>& outline, Fill fill) {
  if (fill == Fill::Texture) {
    s.put(cat::kTextureCorner.x, cat::kTextureCorner.y, bank, cat::kTexture, PutMode::Replace);
    for (int r = 0; r < kRows; ++r) {
      const int w = outline[static_cast<std::size_t>(r)];
      // From 190 up the ends of the black lines would cross. A width of 0 blackens the whole row.
      if (w >= 189) continue;
      s.line(251, r + kTreeTop, 440 - w, r + kTreeTop, 0);
      s.line(439 + w, r + kTreeTop, 628, r + kTreeTop, 0);
    }
    return;
  }
  for (int r = 0; r < kRows; ++r)
    if (const int w = outline[static_cast<std::size_t>(r)])
      s.line(440 - w, r + kTreeTop, 439 + w, r + kTreeTop, fill == Fill::DarkGreen ? 2 : 10);
}

void decorate(Screen& s, std::span<const std::int16_t> bank, Placer& placer) {
  auto place = [&](cat::Index image) {
    // A picture's first two words are its width and height. One that finds no spot is left out.
    const int w = bank[static_cast<std::size_t>(image)], h = bank[static_cast<std::size_t>(image) + 1];
    int x = 0, y = 0;
    if (placer.find(w, h, x, y)) s.put(x, y, bank, static_cast<std::size_t>(image), PutMode::Replace);
  };
  for (int i = 0; i < 30; ++i) place(cat::kSteadyLights[static_cast<std::size_t>(i) % cat::kSteadyLights.size()].image);
  // Every fourth light is unlit (i = 3, 7, 11); the other eleven still show all six flashing
  // pictures.
  for (int i = 0; i < 14; ++i)
    place(i % 4 == 3 ? cat::kUnlitLight : cat::kFlashingLights[static_cast<std::size_t>(i) % 6].image);
  for (int c = 1; c <= 6; ++c) {
    place(cat::kBall.image(c));
    place(cat::kDrop.image(c));
  }
  for (int c : {1, 3, 5}) place(cat::kCandle.image(c));
  place(cat::kStarOrnament);
  place(cat::kStarOrnament);
  place(cat::kCandyCaneLeft);
  place(cat::kCandyCaneRight);
  // Presents sit at the foot of the tree, as low as the cursor can take them.
  const int limitDown = 300 - (cat::kPresent.height - 1);
  // Presents bypass the placer and are drawn last, so they cover any decoration beneath. The first
  // starts at x 352, the second at 352 + 54 + 12 = 418.
  for (int c = 1; c <= cat::kPresent.colours; ++c)
    s.put(352 + 54 * (c - 1) + (c == 2 ? 12 : 0), limitDown, bank, static_cast<std::size_t>(cat::kPresent.image(c)),
          PutMode::Replace);
}

void render(Screen& s, std::span<const std::int16_t> bank, const Scene& scene) {
  constexpr int topRow = kSampleTopRow;
  const std::array<int, kRows> outline = tierOutline(topRow);
  frame(s);
  foliage(s, bank, outline, scene.fill);
  s.put(cat::kStandCorner.x, cat::kStandCorner.y, bank, static_cast<std::size_t>(scene.stand), PutMode::Replace);
  // Blacks out the foliage behind the topper, whose put mode may combine with what is there.
  s.fillBox(cat::kTopperBoxLeft, topRow + cat::kTopperBoxTop, cat::kTopperBoxRight, topRow + cat::kTopperBoxBottom, 0);
  s.put(scene.topper.x, topRow + scene.topper.below, bank, static_cast<std::size_t>(scene.topper.image),
        scene.topper.mode);
  Placer placer(outline, scene.seed);
  decorate(s, bank, placer);
}

}  // namespace

void renderSampleTree(Screen& s, std::span<const std::int16_t> bank) {
  const std::array<int, kRows> outline = tierOutline(kSampleTopRow);  // the placer keeps a reference
  foliage(s, bank, outline, Fill::Texture);
  s.put(cat::kStandCorner.x, cat::kStandCorner.y, bank, static_cast<std::size_t>(cat::kStands[0]), PutMode::Replace);
  s.put(cat::kStar2.x, kSampleTopRow + cat::kStar2.below, bank, static_cast<std::size_t>(cat::kStar2.image),
        cat::kStar2.mode);
  // Same seed and outline as the first scene in writeSampleTree, so the decorations land in the
  // same places.
  Placer placer(outline, 7);
  decorate(s, bank, placer);
}

bool writeSampleTree(const std::string& path, std::span<const std::int16_t> bank) {
  // Four trees, so every stand, topper and fill is seen in place.
  const std::array<Scene, 4> scenes = {{
      {Fill::Texture, cat::kStands[0], cat::kStar2, 7},
      {Fill::DarkGreen, cat::kStands[1], cat::kStar1, 11},
      {Fill::LightGreen, cat::kStands[2], cat::kAngel, 23},
      {Fill::Texture, cat::kStands[3], cat::kStar3, 42},
  }};
  constexpr int w = brindell::kScreenWidth, h = brindell::kScreenHeight;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(4 * w * h), 0);
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    Screen s;
    render(s, bank, scenes[i]);
    // Scene 2 goes to column 0, row 1: ox = 0, oy = h. Rows of the sheet are 2 * w bytes apart.
    const int ox = static_cast<int>(i % 2) * w, oy = static_cast<int>(i / 2) * h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out[static_cast<std::size_t>((oy + y) * 2 * w + ox + x)] = s.pixel(x, y);
  }
  return brindell::writePalettePng(path, 2 * w, 2 * h, out);
}

}  // namespace bankbuild
