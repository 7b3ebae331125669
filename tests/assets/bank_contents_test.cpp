// The built BRINDELL.DAT, loaded the way start-up loads it: every picture
// of the catalogue where the table says and of the size it says, and the
// placed pictures staying on the screen at the placing limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "assets/catalogue.h"
#include "assets/image_bank.h"
#include "decorate/lights.h"
#include "host/headless/headless_host.h"

namespace brindell {
namespace {

namespace cat = catalogue;

class BuiltBank : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_.onError([this](int code) { errors_.push_back(code); });
    loadImageBank(machine_, bank_);
    ASSERT_TRUE(errors_.empty()) << "BRINDELL.DAT did not load from " << BRINDELL_BINARY_DIR;
  }
  int width(cat::Index i) const { return bank_[static_cast<std::size_t>(i)]; }
  int height(cat::Index i) const { return bank_[static_cast<std::size_t>(i) + 1]; }
  std::size_t end(cat::Index i) const { return static_cast<std::size_t>(i) + recordWords(width(i), height(i)); }
  // The colour of pixel (x, y) of picture i, read the way a put reads it.
  int colour(cat::Index i, int x, int y) const {
    const std::size_t strip = static_cast<std::size_t>((width(i) + 7) / 8);
    int c = 0;
    for (int plane = 0; plane < 4; ++plane) {
      const std::size_t byte = (static_cast<std::size_t>(i) + 2) * 2 +
                               (static_cast<std::size_t>(y) * 4 + static_cast<std::size_t>(plane)) * strip +
                               static_cast<std::size_t>(x / 8);
      const auto word = static_cast<std::uint16_t>(bank_[byte / 2]);
      const unsigned bits = (byte % 2) ? word >> 8 : word & 0xffu;
      if ((bits >> (7 - x % 8)) & 1u) c |= 1 << plane;
    }
    return c;
  }

  HeadlessHost host_;
  Machine machine_{host_, BRINDELL_BINARY_DIR};
  ImageBank bank_{};
  std::vector<int> errors_;
};

TEST_F(BuiltBank, EveryPictureLiesWhereTheCatalogueSaysWithItsSize) {
  for (std::size_t k = 0; k < cat::kPictures.size(); ++k) {
    const cat::Picture& p = cat::kPictures[k];
    SCOPED_TRACE(std::to_string(p.index) + " " + std::string(p.kind) + " " + std::string(p.variant));
    ASSERT_GE(width(p.index), 1);
    ASSERT_GE(height(p.index), 1);
    EXPECT_LE(end(p.index), cat::slotEnd(k));
    switch (p.fit) {
      case cat::Fit::Exact:
        EXPECT_EQ(width(p.index), p.width);
        EXPECT_EQ(height(p.index), p.height);
        break;
      case cat::Fit::Within:
        EXPECT_LE(width(p.index), p.width);
        EXPECT_LE(height(p.index), p.height);
        break;
      case cat::Fit::RowMarker:
        EXPECT_LE(width(p.index), cat::kMarkerMaxAcross);
        for (int x = 0; x < width(p.index); ++x) {
          EXPECT_EQ(colour(p.index, x, 0), 0);
          EXPECT_EQ(colour(p.index, x, height(p.index) - 1), 0);
        }
        break;
      case cat::Fit::WidthMarker:
        EXPECT_LE(height(p.index), cat::kMarkerMaxAcross);
        for (int y = 0; y < height(p.index); ++y) {
          EXPECT_EQ(colour(p.index, 0, y), 0);
          EXPECT_EQ(colour(p.index, width(p.index) - 1, y), 0);
        }
        break;
    }
    if (p.index >= cat::kExactFrom && k + 1 < cat::kPictures.size()) {
      EXPECT_EQ(static_cast<std::size_t>(cat::kPictures[k + 1].index) - end(p.index), cat::kSpareWords);
    }
  }
  EXPECT_EQ(end(cat::kTexture), cat::kLastPictureWord + 1);
}

TEST_F(BuiltBank, ToppersAndStandsSitOnTheTreesCentreLine) {
  // Each is as wide as lets its corner centre it between columns 439 and 440.
  for (cat::Index stand : cat::kStands) EXPECT_EQ(2 * cat::kStandCorner.x + width(stand) - 1, 879) << stand;
  for (const cat::Topper& t : cat::kToppers) EXPECT_EQ(2 * t.x + width(t.image) - 1, 879) << t.image;
}

// Every picture the placement cursor carries, put at the farthest corners it
// can reach (speed 4, tree top at row 0), lies wholly on the screen.
TEST_F(BuiltBank, PlacedPicturesStayOnTheScreenAtTheCursorLimits) {
  struct Carried {
    cat::Index image;
    int limitDown, limitRight;
  };
  std::vector<Carried> carried;
  for (const cat::Light& l : cat::kSteadyLights) carried.push_back({l.image, kLightLimitDown, kLightLimitRight});
  for (const cat::Light& l : cat::kFlashingLights) carried.push_back({l.image, kLightLimitDown, kLightLimitRight});
  // An ornament's block may reach the bottom of the tree area and the right border.
  const auto ornamentLimits = [](cat::Index image, int w, int h) {
    return Carried{image, kTreeArea.y2 - (h - 1), kTreeBorder.x2 - (w - 1)};
  };
  for (const cat::Ornament* o : {&cat::kBall, &cat::kDrop, &cat::kCandle, &cat::kPresent})
    for (int c = 1; c <= o->colours; ++c) carried.push_back(ornamentLimits(o->image(c), o->width, o->height));
  for (cat::Index i : {cat::kStarOrnament, cat::kCandyCaneLeft, cat::kCandyCaneRight})
    carried.push_back(ornamentLimits(i, width(i), height(i)));

  constexpr int speed = 4, topRow = 0;
  for (const Carried& c : carried) {
    SCOPED_TRACE(c.image);
    // A step is taken while short of the limit by less than the speed, so
    // the cursor can overshoot each limit by up to speed + speed - 1.
    const int left = kTreeBorder.x1 - 2 * speed + 1, right = c.limitRight + 2 * speed - 1;
    const int up = topRow + kTreeBorder.y1 - 2 * speed + 1, down = c.limitDown + 2 * speed - 1;
    for (int x : {left, right})
      for (int y : {up, down}) machine_.put(x, y, bank_, static_cast<std::size_t>(c.image), PutMode::Replace);
    EXPECT_TRUE(errors_.empty());
    errors_.clear();
  }
  // The steady light's documented extremes.
  EXPECT_EQ(kTreeBorder.x1 - 2 * speed + 1, 243);
  EXPECT_EQ(kLightLimitRight + 2 * speed - 1, 624);
  EXPECT_EQ(kLightLimitDown + 2 * speed - 1, 296);
}

}  // namespace
}  // namespace brindell
