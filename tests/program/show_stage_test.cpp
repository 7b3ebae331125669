#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "show/show_stage.h"
#include "support/show_rig.h"
#include "ui/sounds.h"

namespace brindell::testing {
namespace {

TEST(ShowStage, ShowsItsScreenResetsTheSoundAndLeavesOnSOrQFromEitherLoop) {
  struct Case {
    bool lights;
    std::string key;
    std::int16_t result;
  };
  for (const Case& c :
       {Case{false, "s", kFinished}, Case{false, "Q", kQuit}, Case{true, "S", kFinished}, Case{true, "q", kQuit}}) {
    SCOPED_TRACE(c.key + (c.lights ? " with a light" : " without lights"));
    ShowRig r;
    r.machine.fillBox(0, 60, 232, 310, 9);  // the last stage's menu
    setSoundOff(r.program, 1);              // as F1 leaves it
    r.state().loopsPerSecond = 10'000;
    if (c.lights) r.addLight(400, 200, 40, 40);
    r.type("<,>.x");  // none of them makes a sound
    r.type(c.key);
    ASSERT_TRUE(r.run(ShowStage));
    EXPECT_EQ(r.state().StageResult, c.result);
    EXPECT_EQ(r.state().soundOff, 0);
    EXPECT_FALSE(r.host.soundOffShown()) << "the window's title follows";
    EXPECT_EQ(r.machine.playTrap(), Trap::Off);
    EXPECT_EQ(r.playedMusic().front(), kCarolStart);
    for (const auto& music : r.playedMusic()) EXPECT_NE(music, "mfl24o2 c o3c");

    EXPECT_EQ(r.text(24, 5, 19), "Isn't it beautiful?");
    EXPECT_EQ(r.textColour(24, 5), 2);
    EXPECT_EQ(r.text(7, 1, 8), "Options:");
    EXPECT_EQ(r.text(9, 5, 19), "(<) Decrease delay ");
    EXPECT_EQ(r.text(10, 5, 19), "(>) Increase delay ");
    EXPECT_EQ(r.text(11, 5, 19), "(M) Turn music off ");
    EXPECT_EQ(r.text(12, 5, 19), "(S) Start over     ");
    EXPECT_EQ(r.text(13, 5, 19), "(Q) Quit           ");
    EXPECT_EQ(r.text(15, 1, 29), std::string(29, ' '));
    EXPECT_EQ(r.pixel(232, 310), 0);
    EXPECT_EQ(r.textColour(7, 1), 7);
    EXPECT_EQ(r.textColour(9, 5), 7);
    EXPECT_EQ(r.textColour(9, 6), 15);
    EXPECT_EQ(r.textColour(9, 7), 7);
  }
}

// A light with period 10 goes off in the 8th pass and on in the 10th, then
// draws a new countdown; lights with periods 1 to 3 never show as off.
TEST(ShowStage, LightsGoOffAtAQuarterOfTheirPeriodAndOnAtZero) {
  ShowRig r;
  r.state().loopsPerSecond = 512 * 99;  // 100 polls per light: a pass of four lights takes 40 ms
  r.addLight(300, 100, 10, 10);
  r.addLight(320, 100, 1, 1);
  r.addLight(340, 100, 2, 2, catalogue::kFlashingLights[5].image);
  r.addLight(360, 100, 3, 3);
  constexpr std::int64_t kPass = 40 * kMs;
  std::vector<char> first(1);  // light 0 each millisecond: 'L' lit, 'U' unlit
  bool shortOnesEverOff = false;
  FlashLight afterOn{};
  r.everyMs(2 * kSecond, [&](std::int64_t t) {
    const auto& table = r.state().FlashTable;
    first.push_back(r.lit(table[0]) ? 'L' : r.unlit(table[0]) ? 'U' : '?');
    shortOnesEverOff = shortOnesEverOff || !r.lit(table[1]) || !r.lit(table[2]) || !r.lit(table[3]);
    if (t == 9 * kPass + 20 * kMs) afterOn = table[0];
  });
  r.type("q");
  ASSERT_TRUE(r.run(ShowStage));
  std::string passes;
  for (int k = 1; k <= 10; ++k) passes += first[static_cast<std::size_t>((k - 1) * kPass / kMs + 5)];
  EXPECT_EQ(passes, "LLLLLLLUUL");
  EXPECT_FALSE(shortOnesEverOff);
  EXPECT_EQ(afterOn.period, 10);
  EXPECT_GE(afterOn.countdown, 1);
  EXPECT_LE(afterOn.countdown, 50);
}

// The polls after each light follow loopsPerSecond / showDelay, rounded half
// to even, plus one; "<" doubles showDelay while twice it is below
// loopsPerSecond, ">" halves it down to 2; "," and "." are the same keys.
TEST(ShowStage, PollsPerLightFollowTheDelay) {
  struct Case {
    std::int32_t loopsPerSecond;
    std::string keys;
    int polls;
  };
  const Case cases[] = {
      {10'000, "", 21},   // 19.53
      {10'496, "", 21},   // 20.5 goes to 20
      {11'008, "", 23},   // 21.5 goes to 22
      {10'000, ">", 40},  // 256: 39.06
      {10'000, ".", 40},
      {10'000, "<", 11},  // 1024: 9.77
      {10'000, ",", 11},
      {10'000, "<<<<<<<<<<", 2},  // stops at 8192: 1.22
      {1'024, "<", 3},            // 1024 is not below 1024: stays at 512
      {1'025, "<", 2},
      {100, ">>>>>>>", 26},     // 4
      {100, ">>>>>>>>>>", 51},  // stops at 2
      {0, "", 1},               // at least one poll
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.loopsPerSecond) + " after \"" + c.keys + "\"");
    ShowRig r;
    r.state().loopsPerSecond = c.loopsPerSecond;
    r.addLight(300, 100, 32'000, 1);  // one change only, far beyond the window
    r.host.type(c.keys, kMs);
    const std::int64_t from = kSecond / 2, window = 2 * kSecond;
    std::int16_t atFrom = 0, atEnd = 0;
    r.host.at(from, [&] { atFrom = r.state().FlashTable[0].countdown; });
    r.host.at(from + window, [&] { atEnd = r.state().FlashTable[0].countdown; });
    r.host.pressAt(from + window + kMs, "q");
    ASSERT_TRUE(r.run(ShowStage));
    ASSERT_GT(atFrom, atEnd);
    const double polls = static_cast<double>(window) / (atFrom - atEnd) / Machine::kSliceMicros;
    EXPECT_NEAR(polls, c.polls, 0.3);
  }
}

// Replace mode: a light that something was drawn over shows again, whole,
// at its first change.
TEST(ShowStage, ACoveredLightShowsAgainAtItsFirstChange) {
  ShowRig r;
  r.state().loopsPerSecond = 10'000;  // 21 polls, 2.1 ms a pass
  r.addLight(300, 100, 3, 8);         // off in pass 1, on in pass 3
  r.machine.fillBox(295, 95, 315, 115, 13);
  bool offAt3 = false, onAt5 = false;
  int around = 0;
  r.host.at(3 * kMs, [&] { offAt3 = r.unlit(r.state().FlashTable[0]); });
  r.host.at(5 * kMs, [&] {
    onAt5 = r.lit(r.state().FlashTable[0]);
    around = r.pixel(295, 95) + r.pixel(315, 115) + r.pixel(309, 100);
  });
  r.host.pressAt(6 * kMs, "q");
  ASSERT_TRUE(r.run(ShowStage));
  EXPECT_TRUE(offAt3);
  EXPECT_TRUE(onAt5);
  EXPECT_EQ(around, 3 * 13);
}

}  // namespace
}  // namespace brindell::testing
