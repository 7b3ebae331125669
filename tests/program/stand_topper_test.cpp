/*
 * Runs the stand and topper stages on a simulated machine and checks the screen, the state and the
 * number of clicks they leave. Keys, and any snapshots wanted on the way, are queued before the
 * run, because the stage consumes them all inside one call; the script ends with f or q so that
 * the stage returns. Most cases first paint the layout screen, whose green fill shows exactly how
 * far each stage's clearing reaches.
 */
#include <gtest/gtest.h>

#include "decorate/decorate_stages.h"
#include "support/pictures.h"

namespace brindell::testing {
namespace {

// The screen as the layout stage leaves it: the frame, its placeholder
// texts and a dark green tree in the tree area.
void layoutScreen(Rig& r) {
  Machine& m = r.machine;
  m.box(250, 41, 629, 301, 4);
  m.color(14);
  m.locate(2, 40);
  m.print("(star/angel will go here later)");
  m.color(6);
  m.locate(24, 40);
  m.print("(tree stand will go here later)", false);
  // The fill stops one pixel inside the frame on every side, so tests can tell the frame being
  // cleared from the foliage being touched.
  m.fillBox(251, 42, 628, 300, 2);
}

// Both corners are inclusive. A range whose end lies before its start holds no pixels and counts
// as black.
bool blackIn(const Rig& r, int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (r.pixel(x, y) != 0) return false;
  return true;
}

TEST(StandStage, ClearsTheFrameAndThePlaceholderAndShowsItsMenu) {
  Rig r;
  layoutScreen(r);
  r.type("f");
  ASSERT_TRUE(r.run(StandStage));
  EXPECT_EQ(r.state().StageResult, kFinished);
  EXPECT_EQ(r.clicks(), 1);
  EXPECT_TRUE(blackIn(r, 250, 41, 629, 41));
  EXPECT_TRUE(blackIn(r, 250, 41, 250, 301));
  EXPECT_TRUE(blackIn(r, 250, 301, 629, 340));  // no stand, no placeholder
  EXPECT_EQ(r.pixel(251, 42), 2);               // the foliage stays
  EXPECT_EQ(r.pixel(628, 300), 2);
  EXPECT_EQ(r.text(7, 1, 28), "Please choose a stand/trunk:");
  EXPECT_EQ(r.text(9, 5, 12), "(1) Style 1 ");
  EXPECT_EQ(r.text(12, 5, 11), "(4) Style 4");
  EXPECT_EQ(r.text(13, 5, 8), "(N) None");
  EXPECT_EQ(r.text(14, 5, 22), "(F) Finished  (Q) Quit");
  EXPECT_EQ(r.textColour(14, 6), 15);
  EXPECT_EQ(r.textColour(14, 20), 15);
  EXPECT_EQ(r.textColour(14, 21), 7);
}

TEST(StandStage, EachStyleGoesUnderTheTreeOverTheLastAndNoneClearsFromTheBorderRow) {
  const int stands[] = {0, 832, 1584, 2336};
  for (int k = 0; k < 4; ++k) {
    Rig r;
    layoutScreen(r);
    r.type(std::to_string(k + 1) + "f");
    ASSERT_TRUE(r.run(StandStage));
    // Row 301 is the frame's bottom line, so the stand starts directly below the last foliage row,
    // 300.
    EXPECT_TRUE(showsPicture(r, 398, 301, stands[k])) << k + 1;
  }

  // Style 4 is shorter than style 1: style 1's lowest rows stay below it.
  Rig r;
  layoutScreen(r);
  r.type("1");
  Pixels afterOne;
  // The time is taken from the last key queued so far, so this must come before the next key is
  // typed.
  r.host.at(r.host.lastKeyTime() + 300'000, [&] { afterOne = snapshot(r); });
  r.type("4");
  Pixels afterFour;
  r.host.at(r.host.lastKeyTime() + 300'000, [&] { afterFour = snapshot(r); });
  r.type("nf");
  ASSERT_TRUE(r.run(StandStage));
  const Size four = pictureSize(r, 2336), one = pictureSize(r, 0);
  // Without a height difference the loop below would visit no rows and prove nothing.
  ASSERT_LT(four.h, one.h);
  int lit = 0;
  for (int y = 301 + four.h; y < 301 + one.h; ++y)
    for (int x = 398; x < 398 + one.w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * 640 + x;
      ASSERT_EQ(afterFour[i], afterOne[i]);
      lit += afterOne[i] != 0;
    }
  EXPECT_GT(lit, 0);  // style 1 has something to show there
  EXPECT_TRUE(blackIn(r, 250, 301, 629, 340));
  EXPECT_EQ(r.pixel(440, 300), 2);
  EXPECT_EQ(r.clicks(), 4);
}

TEST(StandStage, OtherKeysAreIgnoredInSilenceAndQQuits) {
  Rig r;
  r.type("5x0e");
  r.press(keyText(NamedKey::F2, true));
  r.press(keyText(NamedKey::Keypad1, false));
  r.type("q");
  ASSERT_TRUE(r.run(StandStage));
  EXPECT_EQ(r.state().StageResult, kQuit);
  // Only the q clicks; keypad 1 without Num Lock must not count as the digit 1.
  EXPECT_EQ(r.clicks(), 1);
  EXPECT_TRUE(blackIn(r, 250, 301, 629, 340));
}

// The topper stage on an outline whose first row is given.
struct Topper {
  Rig r;
  explicit Topper(int firstRow) {
    layoutScreen(r);
    // Row 258 is filled in any case, so this outline is never empty; a first row of 120 gives rows
    // 120 and 258.
    if (firstRow < 259) r.state().TreeLayout[static_cast<std::size_t>(firstRow)] = 3;
    r.state().TreeLayout[258] = 50;
  }
};

TEST(TopperStage, FindsTheFirstRowOfTheOutline) {
  for (int first : {0, 1, 37, 258, 259}) {
    Rig r;
    if (first < 259) r.state().TreeLayout[static_cast<std::size_t>(first)] = 1;
    r.state().TreeLayout[0] = first == 0 ? 1 : 0;
    // A value no case expects, so the stage has to write the row itself.
    r.state().topRow = 99;
    r.type("f");
    ASSERT_TRUE(r.run(TopperStage));
    EXPECT_EQ(r.state().topRow, first);
  }
}

TEST(TopperStage, EachTopperIsPutAloneInTheClearedBox) {
  const struct {
    const char* keys;
    // Here below is the distance from the outline's first row to the picture's top: 14 puts it at
    // row 134 when the first row is 120.
    int image, x, below;
  } cases[] = {
      {"1", 3088, 424, 14}, {"11", 3088, 424, 14}, {"21", 3088, 424, 14}, {"a1", 3088, 424, 14},
      {"2", 3308, 411, 11}, {"3", 4024, 425, 10},  {"A", 3792, 428, 3},   {"12a", 3792, 428, 3},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.keys);
    Topper t(120);
    t.r.type(std::string(k.keys) + "f");
    ASSERT_TRUE(t.r.run(TopperStage));
    const int y = 120 + k.below;
    EXPECT_TRUE(showsPicture(t.r, k.x, y, k.image));
    // Around the picture the box is black.
    const Size s = pictureSize(t.r, k.image);
    // The box starts three rows under the outline's first row. The angel's top is also 123, so for
    // it this range is empty and passes.
    EXPECT_TRUE(blackIn(t.r, 410, 123, 470, y - 1));
    EXPECT_TRUE(blackIn(t.r, 410, y + s.h, 470, 161));
    EXPECT_TRUE(blackIn(t.r, 410, 123, k.x - 1, 161));
    EXPECT_TRUE(blackIn(t.r, k.x + s.w, 123, 470, 161));
    EXPECT_EQ(t.r.pixel(440, 162), 2);  // the tree's first row is untouched
    EXPECT_EQ(t.r.clicks(), static_cast<int>(std::string(k.keys).size()) + 1);
  }
}

TEST(TopperStage, ClearsTheStripAboveAndNoneClearsTheBoxOnly) {
  Topper t(120);
  t.r.type("2n");
  t.r.press(keyText(NamedKey::Right, true));
  t.r.type("4zf");
  ASSERT_TRUE(t.r.run(TopperStage));
  EXPECT_TRUE(blackIn(t.r, 245, 3, 635, 41));  // the placeholder is gone
  EXPECT_TRUE(blackIn(t.r, 410, 123, 470, 161));
  EXPECT_EQ(t.r.pixel(409, 140), 2);
  EXPECT_EQ(t.r.pixel(471, 140), 2);
  // The clicks are for 2, n and f; the right arrow, 4 and z are silent.
  EXPECT_EQ(t.r.clicks(), 3);
  EXPECT_EQ(t.r.text(7, 1, 23), "Choose tree star/angel:");
  EXPECT_EQ(t.r.text(12, 5, 9), "(A) Angel");
  EXPECT_EQ(t.r.text(14, 5, 22), "(F) Finished  (Q) Quit");
}

TEST(TopperStage, AnEmptyOutlineGivesTheLowestBoxAndQQuits) {
  Rig r;
  layoutScreen(r);
  r.type("aq");
  ASSERT_TRUE(r.run(TopperStage));
  // With no filled row the search ends one past row 258, so the box starts at 259 + 3 = 262.
  EXPECT_EQ(r.state().topRow, 259);
  EXPECT_EQ(r.state().StageResult, kQuit);
  EXPECT_TRUE(showsPicture(r, 428, 262, 3792));
  EXPECT_EQ(r.pixel(410, 261), 2);
  EXPECT_EQ(r.pixel(410, 262), 0);
}

}  // namespace
}  // namespace brindell::testing
