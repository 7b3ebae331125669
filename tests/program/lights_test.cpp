#include <gtest/gtest.h>

#include "decorate/decorate_stages.h"
#include "support/pictures.h"

namespace brindell::testing {
namespace {

TEST(SteadyLightStage, EveryColourKeyPlacesItsPictureWithGreyTheOtherWayRound) {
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
      {9, "(A/B) Dark/light cyan"},  {10, "(C/D) Dark/light blue"},   {11, "(G/H) Dark/light green"},
      {12, "(I/J) Dark/light red"},  {13, "(K/L) Dark/light purple"}, {14, "(M/N) Dark/light grey"},
      {15, "(F) Finished  (Q) Quit"},
  };
  for (const auto& [row, text] : lines) EXPECT_EQ(r.text(row, 5, static_cast<int>(text.size())), text);
  EXPECT_EQ(r.textColour(9, 7), 15);  // "A/B" in white
  EXPECT_EQ(r.textColour(9, 9), 7);
}

TEST(SteadyLightStage, EachColourStartsWhereAndAsFastAsTheLastRunStopped) {
  Rig r;
  r.state().topRow = 20;  // start height 180
  typeQuickly(r, "a666sq6f");  // Q in a run does nothing; no P leaves nothing behind
  typeQuickly(r, "c6pf");
  EXPECT_FALSE(r.run(SteadyLightStage));  // still in the colour menu, waiting
  EXPECT_EQ(r.state().StageResult, kStay);
  EXPECT_TRUE(showsPicture(r, 441, 180, 4332));  // 434 + 3 at speed 1, then twice 2 at speed 2
  EXPECT_EQ(r.pixel(434, 180), 0);
  EXPECT_EQ(r.text(24, 5, 20), "Non-Flashing  Lights");
  EXPECT_EQ(r.text(15, 5, 22), "(F) Finished  (Q) Quit");
}

}  // namespace
}  // namespace brindell::testing
