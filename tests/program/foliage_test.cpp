#include <gtest/gtest.h>

#include "assets/catalogue.h"
#include "layout/layout_stage.h"
#include "support/rig.h"

namespace brindell::testing {
namespace {

// The texture as it looks put alone, read from the bank.
Screen textureAlone(const Rig& r) {
  Screen s;
  s.put(251, 42, r.program.state.ImageBank, catalogue::kTexture, PutMode::Replace);
  return s;
}

// A row is drawn correctly when x in [from, to] has `inside` (or the
// texture, for -1) and the rest of the tree area is black.
::testing::AssertionResult rowIs(const Rig& r, int row, int from, int to, int inside) {
  const int y = row + 42;
  const Screen texture = textureAlone(r);
  for (int x = 251; x <= 628; ++x) {
    const int want = (x >= from && x <= to) ? (inside < 0 ? texture.pixel(x, y) : inside) : 0;
    if (r.pixel(x, y) != want)
      return ::testing::AssertionFailure() << "row " << row << " x " << x << ": " << r.pixel(x, y) << " not " << want;
  }
  return ::testing::AssertionSuccess();
}

TEST(Foliage, OutlineMovesDownKeepingItsShapeAndItsGaps) {
  Rig r;
  r.type("4442222");  // rows 0..3 width 4, then
  r.type("6662");     // row 4 width 3, 5 width 2 ... cursor ends on row 5 width 1
  r.type("662");      // width 0 through row 6: a gap
  r.type("442f");
  r.run(LayoutStage);
  const auto& t = r.state().TreeLayout;
  // Drawn: 0..4 = 4, 5 = 1, 6 = 0 (gap), 7 = 2; moved so that row 7 is row 258.
  // Drawn: rows 0..3 width 4, 4 width 1, 5 empty, 6 and 7 width 2; row 7 lands on 258.
  const std::vector<int> bottom(t.begin() + 250, t.end());
  EXPECT_EQ(bottom, (std::vector<int>{0, 4, 4, 4, 4, 1, 0, 2, 2}));
  EXPECT_TRUE(rowIs(r, 251, 436, 443, 2));
  EXPECT_TRUE(rowIs(r, 256, 0, -1, 0));
  EXPECT_TRUE(rowIs(r, 0, 0, -1, 0));
  EXPECT_EQ(r.text(8, 1, 25), "Enter tree color/texture:");
  EXPECT_EQ(r.text(13, 5, 22), "(F) Finished  (Q) Quit");
  // The markers' band is black; the border stays.
  for (int x = 243; x <= 249; ++x) EXPECT_EQ(r.pixel(x, 297), 0);
  EXPECT_EQ(r.pixel(250, 297), 4);
}

TEST(Foliage, TheWholeMarkerBandIsBlackenedAndTheBorderKept) {
  Rig r;
  r.machine.fillBox(243, 33, 636, 309, 15);  // what markers could leave anywhere in the band
  r.type("f");
  ASSERT_TRUE(r.run(foliageStep));
  for (int y = 33; y <= 309; ++y)
    for (int x = 243; x <= 636; ++x) {
      const bool band = x < 250 || x > 629 || y < 40 || y > 302;
      const bool border = !band && (x == 250 || x == 629 || y <= 41 || y >= 301);
      if (band) {
        ASSERT_EQ(r.pixel(x, y), 0) << x << ", " << y;
      } else if (border) {
        ASSERT_EQ(r.pixel(x, y), 15) << x << ", " << y;
      }
    }
}

// Rows as a layout file might leave them, already at the bottom.
void setRows(Rig& r) {
  auto& t = r.state().TreeLayout;
  t[250] = 189;
  t[251] = 2;
  t[253] = 1;  // 252 stays empty inside the outline
  t[254] = 300;
  t[255] = -5;
  t[258] = 10;
}

TEST(Foliage, EachFillPaintsItsRowsWithTheirExactEnds) {
  struct Case {
    const char* keys;
    int colour;  // -1: the texture
  } cases[] = {{"d", 2}, {"l", 10}, {"r", -1}, {"rd", 2}, {"dr", -1}, {"", 2}};
  for (const auto& c : cases) {
    Rig r;
    setRows(r);
    r.type(c.keys);
    r.run(foliageStep);
    SCOPED_TRACE(c.keys);
    const bool texture = c.colour < 0;
    EXPECT_TRUE(rowIs(r, 250, 251, 628, c.colour));
    EXPECT_TRUE(texture ? rowIs(r, 251, 439, 440, -1) : rowIs(r, 251, 438, 441, c.colour));
    EXPECT_TRUE(rowIs(r, 252, 0, -1, 0));
    EXPECT_TRUE(texture ? rowIs(r, 253, 0, -1, 0) : rowIs(r, 253, 439, 440, c.colour));
    EXPECT_TRUE(rowIs(r, 254, 251, 628, c.colour));  // beyond the area: clipped, never a crash
    EXPECT_TRUE(texture ? rowIs(r, 255, 0, -1, 0) : rowIs(r, 255, 434, 445, c.colour));
    EXPECT_TRUE(texture ? rowIs(r, 258, 431, 448, -1) : rowIs(r, 258, 430, 449, c.colour));
    EXPECT_TRUE(rowIs(r, 100, 0, -1, 0));
    // A solid row wider than the area reaches over the border (the first
    // redraw did that for the texture too).
    EXPECT_EQ(r.pixel(250, 254 + 42), texture ? 2 : c.colour);
    EXPECT_EQ(r.clicks(), static_cast<int>(std::string(c.keys).size()));
  }
}

TEST(Foliage, AnUntouchedOutlineBecomesADashOnTheLastRowAndAnEmptyOneStaysEmpty) {
  Rig r;
  r.type("f");
  r.run(LayoutStage);
  EXPECT_EQ(r.state().TreeLayout[258], 1);
  EXPECT_EQ(r.state().TreeLayout[0], 0);
  EXPECT_TRUE(rowIs(r, 258, 439, 440, 2));

  Rig e;
  e.type("6fdlr");  // width 0 on row 0: nothing at all
  e.run(LayoutStage);
  for (int row = 0; row < 259; ++row) ASSERT_TRUE(rowIs(e, row, 0, -1, 0));
}

TEST(Foliage, FinishedAndQuitEndTheStage) {
  for (auto [key, result] : {std::pair{"f", 1}, {"F", 1}, {"q", 2}, {"Q", 2}}) {
    Rig r;
    r.type(std::string("f") + "x" + key);
    ASSERT_TRUE(r.run(LayoutStage)) << key;
    EXPECT_EQ(r.state().StageResult, result) << key;
    EXPECT_EQ(r.clicks(), 2) << key;  // F in the editor, then F or Q; x is silent
  }
}

}  // namespace
}  // namespace brindell::testing
