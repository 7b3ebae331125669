/*
 * Tests the placing run on its own, without a stage's menu around it. A Placement gives the
 * picture and its limits, and a Cursor holds place and speed; placingRun changes the cursor, which
 * the tests read afterwards or hand to a second run. While it moves, the cursor must give back
 * what it covered, and only P may leave a picture behind. Most checks therefore compare the screen
 * with a snapshot taken before the keys or look for the picture at an exact place.
 */
#include <gtest/gtest.h>

#include "decorate/placing_run.h"
#include "support/pictures.h"

namespace brindell::testing {
namespace {

constexpr int kDarkCyan = 4276, kLightRed = 4780;

// A placing run of steady lights, on a screen with something to damage: the
// needle texture over the tree area.
struct LightRun {
  // The rig has to come first: the constructor sets its state and derives the cursor from it.
  Rig r;
  Cursor c;
  // The first two numbers are width and height less one, for a light of 13 by 13. The next after
  // the picture are the last y and x from which a step of 1 down or right is still taken, so the
  // cursor stops at 290 and 618.
  Placement placement{12, 12, kDarkCyan, 289, 617, placePlain};

  explicit LightRun(int topRow = 0) {
    r.state().topRow = static_cast<std::int16_t>(topRow);
    // Reads topRow, so it must follow the line that sets it.
    c = startCursor(r.state());
    r.machine.put(251, 42, r.state().ImageBank, 7600, PutMode::Replace);
  }
  bool go(int picture = kDarkCyan) {
    // The cursor is left alone, so a second go carries on where the first one stopped.
    placement.picture = static_cast<catalogue::Index>(picture);
    return r.run([&](Program& p) { placingRun(p, placement, c); });
  }
};

TEST(PlacingRun, StartsAboveTheTrunkHalfwayDownWithHalvesGoingToEven) {
  // The height is 170 plus half of topRow, with a half rounded to the even number: 1 gives 0.5 and
  // adds 0, 3 gives 1.5 and adds 2, 5 gives 2.5 and adds 2, and 259 gives 129.5 and adds 130.
  const struct { int topRow, y; } cases[] = {{0, 170}, {1, 170}, {2, 171}, {3, 172}, {5, 172}, {258, 299}, {259, 300}};
  for (const auto& k : cases) {
    State s;
    s.topRow = static_cast<std::int16_t>(k.topRow);
    const Cursor c = startCursor(s);
    EXPECT_EQ(c.cursorY, k.y) << k.topRow;
    EXPECT_EQ(c.cursorX, 434);
    EXPECT_EQ(c.speedFactor, 1);
  }
}

TEST(PlacingRun, StopsAtEachLimitAtBothSpeeds) {
  // The expected places fit one rule: a step is taken while x > 250 - speed, x < 617 + speed, y >
  // 41 + topRow - speed or y < 289 + speed, for its direction. At speed 4 from 434 the cursor
  // reaches 250, then 246, and stops. From 431 it reaches 247, which still allows a step, and ends
  // at 243.
  const struct {
    int topRow;
    std::string keys;
    int x, y;
  } cases[] = {
      {0, repeat("4", 300), 249, 170},
      {0, repeat("6", 300), 618, 170},
      {0, repeat("8", 300), 434, 40},
      {0, repeat("2", 300), 434, 290},
      {3, repeat("8", 300), 434, 43},
      // Speed 4 reaches furthest from the right starting place.
      {0, "444sss" + repeat("4", 100), 243, 170},
      {0, "66sss" + repeat("6", 100), 624, 170},
      {0, "sss" + repeat("8", 100), 434, 34},
      {0, "22sss" + repeat("2", 100), 434, 296},
      {0, "sss" + repeat("4", 100), 246, 170},
      // A diagonal key at one limit still moves along the other axis.
      {0, repeat("8", 300) + "7", 433, 40},
      {0, repeat("8", 300) + "9", 435, 40},
      {0, repeat("4", 300) + "1", 249, 171},
      {0, repeat("6", 300) + "9", 618, 169},
      {0, repeat("2", 300) + "3", 435, 290},
      {0, repeat("2", 300) + repeat("6", 300) + "3", 618, 290},
      {0, "5", 434, 170},
      // An empty outline starts below the lower limit.
      {259, repeat("2", 5), 434, 300},
      {259, repeat("8", 10), 434, 299},
      {259, "sss" + repeat("8", 10), 434, 296},
      {259, repeat("6", 300), 618, 300},
      {1, "", 434, 170},
      {5, repeat("8", 300), 434, 45},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << "topRow " << k.topRow << ", keys " << k.keys.substr(0, 8) << "... ("
                                      << k.keys.size() << ")");
    LightRun run(k.topRow);
    typeQuickly(run.r, k.keys + "pf");
    ASSERT_TRUE(run.go());
    EXPECT_EQ(run.c.cursorX, k.x);
    EXPECT_EQ(run.c.cursorY, k.y);
    EXPECT_TRUE(showsPicture(run.r, k.x, k.y, kDarkCyan));
    // Even the furthest overshoot at speed 4 must keep the whole picture on the 640 by 350 screen.
    EXPECT_LE(run.c.cursorX + 12, 639);
    EXPECT_LE(run.c.cursorY + 12, 349);
    EXPECT_EQ(run.r.host.errorText(), "");
  }
}

TEST(PlacingRun, FinishedWithoutPlacingLeavesTheScreenAsItWas) {
  LightRun run;
  const Pixels before = snapshot(run.r);
  // Mixes straight and diagonal moves at speeds 1 and 2, so old and new cursor places overlap in
  // several ways. The cursor ends at (435, 174).
  typeQuickly(run.r, "6666688884444s66661111f");
  ASSERT_TRUE(run.go());
  EXPECT_EQ(run.r.state().StageResult, kFinished);
  // Starts at x 240 to leave out the text panel, where S changes the speed shown.
  EXPECT_TRUE(unchangedIn(run.r, before, 240, 0, 639, 349));
  EXPECT_EQ(run.r.clicks(), 1);  // S only: moving and F are silent
}

TEST(PlacingRun, APlacedLightStaysAndShowsAgainAfterTheCursorPassesOverIt) {
  LightRun run;
  const Pixels before = snapshot(run.r);
  // The second P on the same spot clicks again but must not spoil what is kept under the cursor.
  // Thirty steps then take it from 434 to 464.
  typeQuickly(run.r, "pp" + repeat("6", 30) + "f");
  ASSERT_TRUE(run.go());
  EXPECT_EQ(run.r.clicks(), 2);
  EXPECT_TRUE(showsPicture(run.r, 434, 170, kDarkCyan));
  EXPECT_TRUE(unchangedIn(run.r, before, 447, 170, 476, 182));  // where the cursor stopped

  // A second colour passes over the first light: hidden under the cursor, then back.
  bool hidden = false;
  // The second run starts at 464, so these steps put the cursor exactly on the first light. The
  // look is taken there, before the next thirty steps carry it on to 404.
  typeQuickly(run.r, repeat("4", 30));
  run.r.host.at(run.r.host.lastKeyTime() + 50'000,
                [&] { hidden = static_cast<bool>(showsPicture(run.r, 434, 170, kLightRed)); });
  typeQuickly(run.r, repeat("4", 30) + "f");
  ASSERT_TRUE(run.go(kLightRed));
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(showsPicture(run.r, 434, 170, kDarkCyan));
  EXPECT_TRUE(unchangedIn(run.r, before, 404, 170, 433, 182));
}

TEST(PlacingRun, PlacedThenFinishedOnTheSameSpotTheLightStays) {
  LightRun run;
  // S comes between P and F without a move, so the cursor still covers the new light when the run
  // ends. Taking the cursor away must not take the light with it.
  typeQuickly(run.r, "66psf");
  ASSERT_TRUE(run.go());
  EXPECT_TRUE(showsPicture(run.r, 436, 170, kDarkCyan));
  EXPECT_EQ(run.c.speedFactor, 2);
}

TEST(PlacingRun, SpeedFactorCyclesAndItsValueFollowsEachPress) {
  LightRun run;
  run.c.speedFactor = 1;
  run.r.run([&](Program& p) { showInstructions(p, run.c); });
  EXPECT_EQ(run.r.text(7, 1, 13), "Instructions:");
  EXPECT_EQ(run.r.text(11, 15, 15), "6  (left/right)");  // clear of the compass lines
  EXPECT_EQ(run.r.text(15, 3, 26), "(Make sure NUM LOCK is on)");
  EXPECT_EQ(run.r.text(17, 5, 15), "(P) Place light");
  EXPECT_EQ(run.r.text(18, 5, 20), "(S) Speed Factor: 1 ");
  EXPECT_EQ(run.r.text(19, 5, 12), "(F) Finished");
  EXPECT_EQ(run.r.textColour(18, 6), 15);
  EXPECT_EQ(run.r.textColour(18, 23), 7);
  EXPECT_EQ(run.r.pixel(75, 140), 8);  // the compass

  // Each look comes 300 ms after its S. The three cells are the digit and the blanks beside it,
  // and the fourth press goes from 4 back to 1.
  std::vector<std::string> shown;
  for (int i = 0; i < 4; ++i) {
    run.r.type("s");
    run.r.host.at(run.r.host.lastKeyTime() + 300'000, [&] { shown.push_back(run.r.text(18, 22, 3)); });
  }
  run.r.type("f");
  ASSERT_TRUE(run.go());
  EXPECT_EQ(shown, (std::vector<std::string>{" 2 ", " 3 ", " 4 ", " 1 "}));
  EXPECT_EQ(run.c.speedFactor, 1);
  EXPECT_EQ(run.r.clicks(), 4);
}

TEST(PlacingRun, KeysOutsideTheRunDoNothingAndMakeNoSound) {
  LightRun run;
  const Pixels before = snapshot(run.r);
  for (NamedKey k : {NamedKey::Keypad8, NamedKey::Keypad4, NamedKey::Keypad3, NamedKey::Up, NamedKey::F2})
    run.r.press(keyText(k, false));
  // Q is among these keys: the run has no quit, only F ends it.
  run.r.type("eq05xE");
  run.r.type("f");
  ASSERT_TRUE(run.go());
  EXPECT_EQ(run.c.cursorX, 434);
  EXPECT_EQ(run.c.cursorY, 170);
  EXPECT_EQ(run.r.clicks(), 0);
  // The panel is compared as well, since no key here may change the speed shown.
  EXPECT_TRUE(unchangedIn(run.r, before, 0, 0, 639, 349));
}

TEST(PlacingRun, ACursorKeptFromANarrowerPictureComesBackOnTheScreen) {
  LightRun run;
  run.c = {630, 340, 1};
  // A present of 21 by 24, whose own stops would be 610 and 278. The kept cursor is only brought
  // back as far as the screen needs, to 640 - 21 = 619 and 350 - 24 = 326, not to those stops.
  run.placement = {20, 23, 7156, 277, 609, placePlain};
  run.r.type("pf");
  ASSERT_TRUE(run.go(7156));
  EXPECT_EQ(run.c.cursorX, 619);
  EXPECT_EQ(run.c.cursorY, 326);
  EXPECT_TRUE(showsPicture(run.r, 619, 326, 7156));
  EXPECT_EQ(run.r.host.errorText(), "");
}

}  // namespace
}  // namespace brindell::testing
