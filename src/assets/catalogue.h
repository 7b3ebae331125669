#pragma once
// Where every picture lies in the image bank, how large it may be and where
// the stages put it. The stages name pictures through these constants; the
// bank builder checks BRINDELL.DAT against the same table before writing it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "machine/screen.h"
#include "program/state.h"
#include "program/tree.h"

namespace brindell::catalogue {

using Index = std::int16_t;

struct Point {
  int x, y;
};

// The whole bank, and the last word a picture may use.
inline constexpr std::size_t kBankWords = kImageBankWords;
inline constexpr std::size_t kBankBytes = kBankWords * 2;
inline constexpr std::size_t kLastPictureWord = 32465;
// The data file is one memory-image file, whose length field has 16 bits.
static_assert(kBankBytes <= 0xffff, "the picture bank no longer fits in one data file");
static_assert(kLastPictureWord < kBankWords);

// From this index on every picture has one exact size and the next one
// starts exactly kSpareWords after its last word.
inline constexpr Index kExactFrom = 4276;
inline constexpr std::size_t kSpareWords = 2;

// ---- Stands, put under the tree ----
inline constexpr std::array<Index, 4> kStands = {0, 832, 1584, 2336};  // keys "1".."4"
inline constexpr Point kStandCorner = {398, 301};
// "None" clears 232 x 40 from the corner, so a stand must fit in it.
inline constexpr int kStandMaxWidth = 232;
inline constexpr int kStandMaxHeight = 40;

// ---- Layout editor markers ----
inline constexpr Index kWidthMarkerAbove = 752;  // at (437 +- w, 33)
inline constexpr Index kRowMarkerLeft = 768;     // at (243, row + 39)
inline constexpr Index kWidthMarkerBelow = 792;  // at (437 +- w, 303)
inline constexpr Index kRowMarkerRight = 808;    // at (630, row + 39)
inline constexpr int kWidthMarkerOffset = 437;   // x = offset +- half-width
inline constexpr int kWidthMarkerAboveY = 33;
inline constexpr int kWidthMarkerBelowY = 303;
inline constexpr int kRowMarkerLeftX = 243;
inline constexpr int kRowMarkerRightX = 630;
inline constexpr int kRowMarkerOffset = 39;  // y = row + offset
// Markers stay inside the 7-pixel band the foliage step blackens.
inline constexpr int kMarkerMaxAcross = 7;

// ---- Toppers, put after the topper box is cleared ----
struct Topper {
  std::string_view key;
  Index image;
  int x;      // left edge
  int below;  // top edge is topRow + below
  PutMode mode;
  int maxWidth, maxHeight;  // room inside the topper box from the corner
};
inline constexpr Topper kStar1 = {"1", 3088, 424, 14, PutMode::Xor, 47, 28};
inline constexpr Topper kStar2 = {"2", 3308, 411, 11, PutMode::Replace, 60, 31};
inline constexpr Topper kStar3 = {"3", 4024, 425, 10, PutMode::Replace, 46, 32};
inline constexpr Topper kAngel = {"A", 3792, 428, 3, PutMode::Replace, 43, 39};
inline constexpr std::array<Topper, 4> kToppers = {kStar1, kStar2, kStar3, kAngel};
// The box (x1, topRow + top)-(x2, topRow + bottom) cleared before a topper.
inline constexpr int kTopperBoxLeft = 410, kTopperBoxRight = 470;
inline constexpr int kTopperBoxTop = 3, kTopperBoxBottom = 41;
// The box is centred on the tree's centre line and ends right above its top row.
static_assert(kTopperBoxLeft + kTopperBoxRight == 2 * kTreeCentre && kTopperBoxBottom + 1 == kTreeTop);

// ---- Lights ----
struct Light {
  std::string_view key;
  std::string_view colour;
  Index image;
};
inline constexpr int kSteadyLightSize = 13;
inline constexpr int kFlashingLightSize = 9;
// Menu order. The pictures form two runs of six (cyan, blue, green, red,
// purple, grey) 56 words apart; grey's dark and light sit the other way round.
inline constexpr std::array<Light, 12> kSteadyLights = {{
    {"A", "dark cyan", 4276},
    {"B", "light cyan", 4612},
    {"C", "dark blue", 4332},
    {"D", "light blue", 4668},
    {"G", "dark green", 4388},
    {"H", "light green", 4724},
    {"I", "dark red", 4444},
    {"J", "light red", 4780},
    {"K", "dark purple", 4500},
    {"L", "light purple", 4836},
    {"M", "dark grey", 4892},
    {"N", "light grey", 4556},
}};
inline constexpr std::array<Light, 6> kFlashingLights = {{
    {"Y", "yellow", 4948},
    {"G", "green", 4988},
    {"C", "cyan", 5028},
    {"P", "purple", 5068},
    {"B", "blue", 5108},
    {"R", "red", 5148},
}};
inline constexpr Index kUnlitLight = 5188;

// ---- Ornaments: a kind's colour c (from 1) is bank image base + stride * c ----
struct Ornament {
  std::string_view name;
  Index base;
  Index stride;
  int colours;
  int width, height;
  constexpr Index image(int c) const { return static_cast<Index>(base + stride * c); }
};
inline constexpr std::array<std::string_view, 6> kBallColours = {"red", "purple", "blue", "green", "grey", "cyan"};
inline constexpr std::array<std::string_view, 6> kCandleColours = {"red", "purple", "blue", "green", "white", "cyan"};
inline constexpr std::array<std::string_view, 3> kPresentColours = {"purple", "blue", "cyan"};
inline constexpr Ornament kBall = {"style 1 ornament", 5122, 106, 6, 18, 17};
inline constexpr Ornament kDrop = {"style 2 ornament", 5788, 76, 6, 12, 18};
inline constexpr Ornament kCandle = {"candle", 6484, 96, 6, 13, 23};
inline constexpr Ornament kPresent = {"present", 7008, 148, 3, 21, 24};
inline constexpr Index kStarOrnament = 6320;
inline constexpr int kStarOrnamentWidth = 15, kStarOrnamentHeight = 14;
inline constexpr Index kCandyCaneLeft = 6380;
inline constexpr Index kCandyCaneRight = 6480;
inline constexpr int kCandyCaneWidth = 11, kCandyCaneHeight = 24;

// ---- Foliage texture: exactly the tree area ----
inline constexpr Index kTexture = 7600;
inline constexpr Point kTextureCorner = {kTreeArea.x1, kTreeArea.y1};
inline constexpr int kTextureWidth = kTreeArea.x2 - kTreeArea.x1 + 1, kTextureHeight = kTreeRows;
static_assert(kTextureWidth == 378 && kTextureHeight == 259);

// ---- The full table, in bank order ----
enum class Fit {
  Exact,       // exactly width x height
  Within,      // at most width x height
  RowMarker,   // at most 7 wide; first and last rows black
  WidthMarker  // at most 7 tall; first and last columns black
};

struct Picture {
  Index index;
  std::string_view kind;
  std::string_view variant;  // empty for a single picture
  Fit fit;
  int width, height;
};

namespace detail {
// Hands every picture of the bank to add(), kind by kind.
template <typename Add>
constexpr void eachPicture(Add add) {
  constexpr std::array<std::string_view, 4> styles = {"style 1", "style 2", "style 3", "style 4"};
  for (std::size_t i = 0; i < kStands.size(); ++i)
    add({kStands[i], "stand", styles[i], Fit::Within, kStandMaxWidth, kStandMaxHeight});
  add({kWidthMarkerAbove, "width marker above", {}, Fit::WidthMarker, 0, kMarkerMaxAcross});
  add({kRowMarkerLeft, "row marker left", {}, Fit::RowMarker, kMarkerMaxAcross, 0});
  add({kWidthMarkerBelow, "width marker below", {}, Fit::WidthMarker, 0, kMarkerMaxAcross});
  add({kRowMarkerRight, "row marker right", {}, Fit::RowMarker, kMarkerMaxAcross, 0});
  constexpr std::array<std::string_view, 4> toppers = {"star 1", "star 2", "star 3", "angel"};
  for (std::size_t i = 0; i < kToppers.size(); ++i)
    add({kToppers[i].image, "topper", toppers[i], Fit::Within, kToppers[i].maxWidth, kToppers[i].maxHeight});
  for (const Light& l : kSteadyLights)
    add({l.image, "steady light", l.colour, Fit::Exact, kSteadyLightSize, kSteadyLightSize});
  for (const Light& l : kFlashingLights)
    add({l.image, "flashing light", l.colour, Fit::Exact, kFlashingLightSize, kFlashingLightSize});
  add({kUnlitLight, "flashing light", "unlit", Fit::Exact, kFlashingLightSize, kFlashingLightSize});
  for (int c = 1; c <= kBall.colours; ++c)
    add({kBall.image(c), kBall.name, kBallColours[c - 1], Fit::Exact, kBall.width, kBall.height});
  for (int c = 1; c <= kDrop.colours; ++c)
    add({kDrop.image(c), kDrop.name, kBallColours[c - 1], Fit::Exact, kDrop.width, kDrop.height});
  add({kStarOrnament, "star ornament", {}, Fit::Exact, kStarOrnamentWidth, kStarOrnamentHeight});
  add({kCandyCaneLeft, "candy cane", "left", Fit::Exact, kCandyCaneWidth, kCandyCaneHeight});
  add({kCandyCaneRight, "candy cane", "right", Fit::Exact, kCandyCaneWidth, kCandyCaneHeight});
  for (int c = 1; c <= kCandle.colours; ++c)
    add({kCandle.image(c), kCandle.name, kCandleColours[c - 1], Fit::Exact, kCandle.width, kCandle.height});
  for (int c = 1; c <= kPresent.colours; ++c)
    add({kPresent.image(c), kPresent.name, kPresentColours[c - 1], Fit::Exact, kPresent.width, kPresent.height});
  add({kTexture, "foliage texture", {}, Fit::Exact, kTextureWidth, kTextureHeight});
}

constexpr std::size_t countPictures() {
  std::size_t n = 0;
  eachPicture([&n](const Picture&) { ++n; });
  return n;
}
}  // namespace detail

inline constexpr std::size_t kPictureCount = detail::countPictures();

namespace detail {
constexpr std::array<Picture, kPictureCount> buildPictures() {
  std::array<Picture, kPictureCount> all{};
  std::size_t n = 0;
  eachPicture([&](const Picture& p) { all[n++] = p; });
  std::sort(all.begin(), all.end(), [](const Picture& a, const Picture& b) { return a.index < b.index; });
  return all;
}
}  // namespace detail

inline constexpr std::array<Picture, kPictureCount> kPictures = detail::buildPictures();

// The first word after the room picture i may use: the next picture's index,
// or one past the last picture word for the texture.
constexpr std::size_t slotEnd(std::size_t i) {
  return i + 1 < kPictures.size() ? static_cast<std::size_t>(kPictures[i + 1].index) : kLastPictureWord + 1;
}

}  // namespace brindell::catalogue
