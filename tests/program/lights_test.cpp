/*
 * Plays scripted keys into the two light stages on a Rig and checks what they leave behind:
 * pictures, menu text, clicks, the stage result and, for flashing lights, the table. Keys are
 * queued first; run then returns true if the stage ended and false if it still waits for a key. A
 * colour key opens a placing run, P stamps the light, F ends the run and returns to the colour
 * menu, and F or Q there ends the stage. The cursor's place and speed carry over between runs, so
 * a key string has to be read as a whole.
 */
#include <gtest/gtest.h>

#include <set>

#include "decorate/decorate_stages.h"
#include "support/pictures.h"

namespace brindell::testing {
namespace {

TEST(SteadyLightStage, EveryColourKeyPlacesItsPictureWithGreyTheOtherWayRound) {
  // The pictures lie 56 apart, six dark ones and then six light ones, so a light picture is 336
  // above its dark one: A is 4276, B is 4612. For grey it is the first key, M, that has the higher
  // number, 4892 against 4556 for N.
  const struct {
    char key;
    int image;
  } cases[] = {
      {'a', 4276}, {'b', 4612}, {'c', 4332}, {'d', 4668}, {'g', 4388}, {'h', 4724},
      {'i', 4444}, {'j', 4780}, {'k', 4500}, {'l', 4836}, {'m', 4892}, {'n', 4556},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.key);
    Rig r;
    r.type(std::string(1, k.key) + "pff");
    ASSERT_TRUE(r.run(SteadyLightStage));
    EXPECT_EQ(r.state().StageResult, kFinished);
    EXPECT_TRUE(showsPicture(r, 434, 170, k.image));
    EXPECT_EQ(r.clicks(), 3);  // the colour, P, F in the menu; F in the run is silent
  }
}

TEST(SteadyLightStage, ShowsItsNameAndMenuAndIgnoresOtherKeys) {
  Rig r;
  // E and O fall among the colour letters but name no colour, and the keypad key is sent without
  // Num Lock. None of them may click, which leaves the one click of Q.
  r.type("eo");
  r.press(keyText(NamedKey::Keypad5, false));
  r.type("q");
  ASSERT_TRUE(r.run(SteadyLightStage));
  EXPECT_EQ(r.state().StageResult, kQuit);
  EXPECT_EQ(r.clicks(), 1);
  EXPECT_EQ(r.text(24, 5, 20), "Non-Flashing  Lights");
  EXPECT_EQ(r.textColour(24, 5), 2);
  EXPECT_EQ(r.text(7, 1, 14), "Please choose:");
  const std::pair<int, std::string> lines[] = {
      {9, "(A/B) Dark/light cyan"},   {10, "(C/D) Dark/light blue"},   {11, "(G/H) Dark/light green"},
      {12, "(I/J) Dark/light red"},   {13, "(K/L) Dark/light purple"}, {14, "(M/N) Dark/light grey"},
      {15, "(F) Finished  (Q) Quit"},
  };
  for (const auto& [row, text] : lines) EXPECT_EQ(r.text(row, 5, static_cast<int>(text.size())), text);
  EXPECT_EQ(r.textColour(9, 7), 15);  // "A/B" in white
  EXPECT_EQ(r.textColour(9, 9), 7);
}

TEST(SteadyLightStage, EachColourStartsWhereAndAsFastAsTheLastRunStopped) {
  Rig r;
  r.state().topRow = 20;       // start height 180
  typeQuickly(r, "a666sq6f");  // Q in a run does nothing; no P leaves nothing behind
  typeQuickly(r, "c6pf");
  // The keys run out here: the last F ended only the placing run, not the stage.
  EXPECT_FALSE(r.run(SteadyLightStage));  // still in the colour menu, waiting
  EXPECT_EQ(r.state().StageResult, kStay);
  EXPECT_TRUE(showsPicture(r, 441, 180, 4332));  // 434 + 3 at speed 1, then twice 2 at speed 2
  // The first run was left without a P, so its starting place must be bare again once the cursor
  // has moved on.
  EXPECT_EQ(r.pixel(434, 180), 0);
  EXPECT_EQ(r.text(24, 5, 20), "Non-Flashing  Lights");
  EXPECT_EQ(r.text(15, 5, 22), "(F) Finished  (Q) Quit");
}

TEST(FlashingLightStage, EachColourKeyPlacesAndRecordsItsLight) {
  const struct {
    char key;
    // The pictures are 40 apart, in the order of the menu lines. The capital B checks that an
    // upper-case key is taken too.
    int image;
  } cases[] = {{'y', 4948}, {'g', 4988}, {'c', 5028}, {'p', 5068}, {'B', 5108}, {'r', 5148}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.key);
    Rig r;
    r.state().flashCount = 100;  // left from an earlier pass: emptied on entry
    r.state().topRow = 40;       // start height 190
    r.type(std::string(1, k.key) + "pff");
    ASSERT_TRUE(r.run(FlashingLightStage));
    EXPECT_EQ(r.state().StageResult, kFinished);
    EXPECT_TRUE(showsPicture(r, 434, 190, k.image));
    ASSERT_EQ(r.state().flashCount, 1);
    const FlashLight& l = r.state().FlashTable[0];
    EXPECT_EQ(l.x, 434);
    EXPECT_EQ(l.y, 190);
    EXPECT_EQ(l.image, k.image);
    // A new light starts with its whole period still to count down.
    EXPECT_EQ(l.countdown, l.period);
    EXPECT_EQ(r.clicks(), 3);
  }
}

TEST(FlashingLightStage, ShowsItsNameAndMenuAndQuitKeepsTheTable) {
  Rig r;
  r.type("x");
  // Two lights go down, at x 435 and 436. F ends the run, then Q ends the stage and must leave
  // both entries in the table.
  typeQuickly(r, "y6p6pfq");
  ASSERT_TRUE(r.run(FlashingLightStage));
  EXPECT_EQ(r.state().StageResult, kQuit);
  EXPECT_EQ(r.state().flashCount, 2);
  EXPECT_EQ(r.text(24, 5, 20), "  Flashing  Lights  ");
  EXPECT_EQ(r.textColour(24, 7), 2);
  EXPECT_EQ(r.text(7, 1, 14), "Please choose:");
  const std::pair<int, std::string> lines[] = {
      {9, "(Y) Yellow"},
      {10, "(G) Green"},
      {11, "(C) Cyan"},
      {12, "(P) Purple"},
      {13, "(B) Blue"},
      {14, "(R) Red"},
      {15, "(F) Finished  (Q) Quit"},
  };
  for (const auto& [row, text] : lines) EXPECT_EQ(r.text(row, 5, static_cast<int>(text.size())), text);
}

TEST(FlashingLightStage, ThePeriodsAreDrawnFromOneToFifty) {
  Rig r;
  // Two hundred lights on one spot stay below the table's 256, so no P is refused and each entry
  // holds one draw.
  typeQuickly(r, "y" + repeat("p", 200) + "ff");
  ASSERT_TRUE(r.run(FlashingLightStage));
  ASSERT_EQ(r.state().flashCount, 200);
  std::set<int> periods;
  for (int i = 0; i < 200; ++i) {
    const FlashLight& l = r.state().FlashTable[static_cast<std::size_t>(i)];
    ASSERT_EQ(l.countdown, l.period);
    periods.insert(l.period);
  }
  EXPECT_EQ(*periods.begin(), 1);
  EXPECT_EQ(*periods.rbegin(), 50);
  EXPECT_GT(periods.size(), 40u);  // spread over the range, not one value
}

TEST(FlashingLightStage, TheTableTakes256LightsAndThe257thPDoesNothingAtAll) {
  Rig r;
  // The cursor goes 20 right to x 454 for the extra P and 20 further afterwards, so a light left
  // there would not be hidden under it.
  typeQuickly(r, "y" + repeat("p", 256) + repeat("6", 20) + "p" + repeat("6", 20) + "ff");
  ASSERT_TRUE(r.run(FlashingLightStage));
  const State& s = r.state();
  ASSERT_EQ(s.flashCount, 256);
  EXPECT_EQ(s.FlashTable[255].x, 434);
  // Y, the 256 accepted P and the closing F; the refused P must stay silent.
  EXPECT_EQ(r.clicks(), 1 + 256 + 1);
  EXPECT_TRUE(showsPicture(r, 434, 170, 4948));
  // No light stayed where the refused P was.
  for (int y = 170; y < 179; ++y)
    for (int x = 454; x < 463; ++x) ASSERT_EQ(r.pixel(x, y), 0) << x << "," << y;
}

TEST(FlashingLightStage, KeepsTheSteadyLightsLimitsForItsSmallerLight) {
  Rig r;
  typeQuickly(r, "r" + repeat("3", 500) + "pf");
  // At speed 4 the steps from x 618 pass 250 and end at 246, and those from y 290 pass 38 and end
  // at 34. Each axis stops on its own.
  typeQuickly(r, "r" + std::string("sss") + repeat("7", 500) + "pff");
  ASSERT_TRUE(r.run(FlashingLightStage));
  ASSERT_EQ(r.state().flashCount, 2);
  EXPECT_EQ(r.state().FlashTable[0].x, 618);
  EXPECT_EQ(r.state().FlashTable[0].y, 290);
  EXPECT_EQ(r.state().FlashTable[1].x, 246);
  EXPECT_EQ(r.state().FlashTable[1].y, 34);
}

}  // namespace
}  // namespace brindell::testing
