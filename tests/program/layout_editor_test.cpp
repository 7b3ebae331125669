#include <gtest/gtest.h>

#include "layout/layout_stage.h"
#include "support/rig.h"

namespace brindell::testing {
namespace {

// The row's pixels across the tree area as a run of colour 2: first and last x.
std::pair<int, int> greenRun(const Rig& r, int row) {
  int first = -1, last = -1;
  for (int x = 251; x <= 628; ++x) {
    if (r.pixel(x, row + 42) == 2) {
      if (first < 0) first = x;
      last = x;
    } else if (r.pixel(x, row + 42) != 0) {
      return {-2, x};  // anything but black and green is wrong
    }
  }
  return {first, last};
}

TEST(LayoutEditor, TheFirstPassWritesRowZeroBeforeAnyKey) {
  Rig r;
  EXPECT_FALSE(r.run(LayoutStage));
  EXPECT_EQ(r.state().TreeLayout[0], 1);
  EXPECT_EQ(greenRun(r, 0), std::make_pair(439, 440));
  EXPECT_EQ(r.state().StageResult, 0);
  EXPECT_EQ(r.text(24, 6, 18), "Tree Layout Design");
  EXPECT_EQ(r.textColour(24, 6), 2);
  EXPECT_EQ(r.text(18, 1, 18), "(D)  Draw mode off");
  EXPECT_EQ(r.textColour(18, 2), 15);
  EXPECT_EQ(r.text(21, 1, 23), "(F)  Finished  (Q) Quit");
  EXPECT_EQ(r.text(9, 5, 1) + r.text(9, 20, 5), "7 (up)");  // the compass lines cross the rest
  EXPECT_EQ(r.textColour(9, 5), 15);
  EXPECT_EQ(r.text(15, 3, 26), "(Make sure NUM LOCK is on)");
  EXPECT_EQ(r.pixel(250, 41), 4);  // the tree-area border
  EXPECT_EQ(r.pixel(75, 160), 8);  // the keypad compass
}

TEST(LayoutEditor, KeypadMovesAndWidensWithDiagonalsDoingBoth) {
  struct Case {
    const char* keys;
    int row, width;                         // where the cursor ends
    std::vector<std::pair<int, int>> rows;  // row, value written
  } cases[] = {
      {"444", 0, 4, {{0, 4}}},
      {"4442", 1, 4, {{0, 4}, {1, 4}}},
      {"1", 1, 2, {{0, 1}, {1, 2}}},             // down and wider
      {"43", 1, 1, {{0, 2}, {1, 1}}},            // down and thinner
      {"7", 0, 2, {{0, 2}}},                     // row 0: only wider
      {"69", 0, 0, {{0, 0}}},                    // width 0: 9 only moves up, here not at all
      {"2269", 1, 0, {{0, 1}, {1, 0}, {2, 0}}},  // 9 at width 0 moves up only
      {"25", 1, 1, {{0, 1}, {1, 1}}},            // 5 does nothing
      {"2228", 2, 1, {{2, 1}, {3, 1}}},          // 8 moves up
      {"26", 1, 0, {{1, 0}}},                    // width 0 empties the rows it passes
  };
  for (const auto& c : cases) {
    Rig r;
    r.type(c.keys);
    r.run(LayoutStage);
    for (auto [row, value] : c.rows)
      EXPECT_EQ(r.state().TreeLayout[static_cast<std::size_t>(row)], value) << c.keys << " row " << row;
    // The markers sit on the cursor row and at the cursor width.
    EXPECT_NE(r.pixel(246, c.row + 42), 0) << c.keys;
    EXPECT_NE(r.pixel(633, c.row + 42), 0) << c.keys;
    if (c.width >= 4) {  // narrower, the two copies overlap
      EXPECT_NE(r.pixel(440 + c.width, 36), 0) << c.keys;
      EXPECT_NE(r.pixel(440 - c.width, 306), 0) << c.keys;
    }
  }
}

TEST(LayoutEditor, LimitsStopRowsAndWidthsSilently) {
  Rig r;
  r.type(std::string(200, '4'));  // wider than the limit
  r.type(std::string(270, '2'));  // past the last row
  r.type("1");                    // on row 258: only wider, and that is at its limit too
  r.run(LayoutStage);
  EXPECT_EQ(r.state().TreeLayout[0], 189);
  EXPECT_EQ(r.state().TreeLayout[258], 189);
  EXPECT_EQ(greenRun(r, 0), std::make_pair(251, 628));
  EXPECT_EQ(greenRun(r, 258), std::make_pair(251, 628));
  EXPECT_EQ(r.clicks(), 0);
  // The markers at the limits stay inside their bands.
  EXPECT_EQ(r.pixel(250, 300), 4);
  EXPECT_EQ(r.pixel(629, 300), 4);
}

TEST(LayoutEditor, MarkersLeaveNoTrailWhenTheyMove) {
  Rig r;
  r.type("111111222");  // down nine rows, six wider
  r.run(LayoutStage);
  // Only the current copy of each marker shows: nothing lit in the bands at the old places.
  for (int y = 33; y < 42 + 9 - 3; ++y)
    for (int x = 243; x <= 249; ++x) ASSERT_EQ(r.pixel(x, y), 0) << x << "," << y;
  for (int x = 437; x < 437 + 7; ++x)
    for (int y = 33; y <= 39; ++y) ASSERT_EQ(r.pixel(x, y), 0) << x << "," << y;
}

TEST(LayoutEditor, ClearEmptiesTheOutlineButTheNextPassWritesTheCursorRow) {
  Rig r;
  r.type("4222c");
  r.run(LayoutStage);
  EXPECT_EQ(r.state().TreeLayout[0], 0);
  EXPECT_EQ(r.state().TreeLayout[1], 0);
  EXPECT_EQ(r.state().TreeLayout[3], 2);
  EXPECT_EQ(greenRun(r, 0), std::make_pair(-1, -1));
  EXPECT_EQ(greenRun(r, 3), std::make_pair(438, 441));
  EXPECT_EQ(r.clicks(), 1);
}

TEST(LayoutEditor, DrawModeSwitchesBetweenWritingAndMovingOnly) {
  Rig r;
  r.type("44d222");
  r.run(LayoutStage);
  EXPECT_EQ(r.text(18, 16, 4), "on  ");
  EXPECT_EQ(r.state().TreeLayout[0], 3);
  EXPECT_EQ(r.state().TreeLayout[2], 0);  // moved over, not written

  Rig w;
  w.type("44d222D");  // capital or not, D goes back to writing
  w.run(LayoutStage);
  EXPECT_EQ(w.state().TreeLayout[3], 3);
  EXPECT_EQ(w.text(18, 16, 3), "off");
  EXPECT_EQ(w.clicks(), 2);
}

TEST(LayoutEditor, OtherKeysAndTheKeypadWithoutNumLockDoNothing) {
  Rig r;
  for (NamedKey k : {NamedKey::Keypad4, NamedKey::Keypad2, NamedKey::Keypad7, NamedKey::Up}) r.press(keyText(k, false));
  r.type("xz0");
  r.run(LayoutStage);
  EXPECT_EQ(r.state().TreeLayout[0], 1);
  EXPECT_EQ(r.state().TreeLayout[1], 0);
  EXPECT_EQ(r.clicks(), 0);
}

TEST(LayoutEditor, QuitEndsTheStageAtOnceWithoutTheFoliage) {
  for (const char* q : {"4q", "4Q"}) {
    Rig r;
    r.type(q);
    ASSERT_TRUE(r.run(LayoutStage));
    EXPECT_EQ(r.state().StageResult, 2);
    EXPECT_EQ(r.clicks(), 1);
    EXPECT_EQ(r.text(17, 1, 3), "(C)");  // the editor's menu is still there
  }
}

TEST(LayoutEditor, EnteringAgainStartsFromAnEmptyOutline) {
  Rig r;
  r.type("4444222q");
  r.run(LayoutStage);
  r.type("q");
  r.run(LayoutStage);
  EXPECT_EQ(r.state().TreeLayout[0], 1);
  EXPECT_EQ(r.state().TreeLayout[2], 0);
  EXPECT_EQ(greenRun(r, 2), std::make_pair(-1, -1));
}

}  // namespace
}  // namespace brindell::testing
