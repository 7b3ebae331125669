#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "assets/catalogue.h"
#include "audio/carols.h"
#include "platform/music/music_reader.h"
#include "show/show_stage.h"
#include "support/rig.h"

namespace brindell::testing {
namespace {

constexpr std::int64_t kMs = 1000;
constexpr std::int64_t kSecond = 1'000'000;
constexpr std::string_view kCarolStart = "mbo0c64o1c64o2c64";
constexpr std::string_view kMusicPause = "mfc64mb";
constexpr std::int16_t kYellow = catalogue::kFlashingLights[0].image;

struct ShowRig : Rig {
  // Records a light and draws it lit, as the flashing-light stage leaves it.
  void addLight(int x, int y, std::int16_t countdown, std::int16_t period, std::int16_t image = kYellow) {
    State& s = state();
    s.FlashTable[static_cast<std::size_t>(s.flashCount++)] = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                                               image, countdown, period};
    machine.put(x, y, s.ImageBank, static_cast<std::size_t>(image), PutMode::Replace);
  }
  // Whether the 9 x 9 block at (x, y) is exactly the picture.
  bool shows(int x, int y, std::size_t image) const {
    Screen alone;
    alone.put(x, y, program.state.ImageBank, image, PutMode::Replace);
    for (int dy = 0; dy < catalogue::kFlashingLightSize; ++dy)
      for (int dx = 0; dx < catalogue::kFlashingLightSize; ++dx)
        if (pixel(x + dx, y + dy) != alone.pixel(x + dx, y + dy)) return false;
    return true;
  }
  bool lit(const FlashLight& l) const { return shows(l.x, l.y, static_cast<std::size_t>(l.image)); }
  bool unlit(const FlashLight& l) const { return shows(l.x, l.y, catalogue::kUnlitLight); }
  // Every millisecond up to `until`, calls look(t).
  template <typename Look>
  void everyMs(std::int64_t until, Look look) {
    for (std::int64_t t = kMs; t <= until; t += kMs) host.at(t, [look, t] { look(t); });
  }
  std::vector<std::string> playedMusic() const {
    std::vector<std::string> out;
    for (const auto& p : host.played()) out.push_back(p.music);
    return out;
  }
};

// The entries the strings give when read in turn, as the player reads them.
std::vector<music::Entry> entriesOf(const std::vector<std::string>& strings, std::vector<std::size_t>* thirdLast = nullptr) {
  music::PlayerSettings settings;
  std::vector<music::Entry> all;
  for (const std::string& text : strings) {
    music::MusicReader reader(text, settings);
    std::vector<std::size_t> notes;
    for (auto step = reader.next(); step != music::MusicReader::Step::End; step = reader.next())
      for (const auto& e : reader.entries()) {
        if (e.counted) notes.push_back(all.size());
        all.push_back(e);
      }
    if (thirdLast) thirdLast->push_back(notes.size() >= 3 ? notes[notes.size() - 3] : all.size());
  }
  return all;
}

std::string segment(int n) { return std::string(kCarolSegments[static_cast<std::size_t>(n - 1)]); }

TEST(ShowStage, ShowsItsScreenResetsTheSoundAndLeavesOnSOrQFromEitherLoop) {
  struct Case {
    bool lights;
    std::string key;
    std::int16_t result;
  };
  for (const Case& c : {Case{false, "s", kFinished}, Case{false, "Q", kQuit}, Case{true, "S", kFinished},
                        Case{true, "q", kQuit}}) {
    SCOPED_TRACE(c.key + (c.lights ? " with a light" : " without lights"));
    ShowRig r;
    r.machine.fillBox(0, 60, 232, 310, 9);  // the last stage's menu
    r.state().soundOff = 1;
    r.state().loopsPerSecond = 10'000;
    if (c.lights) r.addLight(400, 200, 40, 40);
    r.type("<,>.x");  // none of them makes a sound
    r.type(c.key);
    ASSERT_TRUE(r.run(ShowStage));
    EXPECT_EQ(r.state().StageResult, c.result);
    EXPECT_EQ(r.state().soundOff, 0);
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
      {10'000, "", 21},            // 19.53
      {10'496, "", 21},            // 20.5 goes to 20
      {11'008, "", 23},            // 21.5 goes to 22
      {10'000, ">", 40},           // 256: 39.06
      {10'000, ".", 40},
      {10'000, "<", 11},           // 1024: 9.77
      {10'000, ",", 11},
      {10'000, "<<<<<<<<<<", 2},   // stops at 8192: 1.22
      {1'024, "<", 3},             // 1024 is not below 1024: stays at 512
      {1'025, "<", 2},
      {100, ">>>>>>>", 26},        // 4
      {100, ">>>>>>>>>>", 51},     // stops at 2
      {0, "", 1},                  // at least one poll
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

// The three start notes, then each segment queued as the third-last note of
// the string before it starts; after segment 21 comes 1. After S the
// segment that plays ends and nothing follows; the next show goes on with
// the next segment.
TEST(ShowStage, CarolsChainSegmentBySegmentStopAfterStartOverAndGoOnInTheNextShow) {
  for (const int before : {0, 19}) {
    SCOPED_TRACE("tuneIndex " + std::to_string(before));
    ShowRig r;
    r.host.stopAfter(std::nullopt);
    r.state().tuneIndex = static_cast<std::int16_t>(before);
    r.host.pressAt(40 * kSecond, "s");
    ASSERT_TRUE(r.run(ShowStage));
    const std::int64_t leftAt = r.machine.elapsed();
    r.machine.sleep(90);  // long past the end of any segment

    const std::vector<std::string> played = r.playedMusic();
    ASSERT_GE(played.size(), 4u);
    EXPECT_EQ(played[0], kCarolStart);
    for (std::size_t i = 1; i < played.size(); ++i)
      EXPECT_EQ(played[i], segment((before + static_cast<int>(i) - 1) % 21 + 1)) << i;
    EXPECT_LT(r.host.played().back().at, leftAt);
    EXPECT_EQ(r.state().tuneIndex, (before + static_cast<int>(played.size()) - 2) % 21 + 1);

    std::vector<std::size_t> thirdLast;
    const auto expected = entriesOf(played, &thirdLast);
    const auto& tones = r.host.tones();
    ASSERT_EQ(tones.size(), expected.size()) << "every queued note plays, and nothing more";
    for (std::size_t i = 0; i < tones.size(); ++i) ASSERT_EQ(tones[i].hz, expected[i].hz) << i;
    for (std::size_t i = 1; i < played.size(); ++i) {
      const std::int64_t startsAt = tones[thirdLast[i - 1]].at;
      EXPECT_GE(r.host.played()[i].at, startsAt) << i;
      EXPECT_LE(r.host.played()[i].at, startsAt + Machine::kBatchMicros) << i;
    }

    const std::int16_t last = r.state().tuneIndex;
    r.press("q");
    ASSERT_TRUE(r.run(ShowStage));
    ASSERT_GE(r.host.played().size(), played.size() + 2);
    EXPECT_EQ(r.host.played()[played.size()].music, kCarolStart);
    EXPECT_EQ(r.host.played()[played.size() + 1].music, segment(last % 21 + 1));
  }
}

// M holds the refill and plays a foreground note, so the show waits until
// the queued carol notes have sounded; M again lets the held refill queue
// the next segment. The menu line does not change.
TEST(ShowStage, MusicOffWaitsForTheQueuedNotesAndOnGoesOnWithTheNextSegment) {
  ShowRig r;
  r.host.stopAfter(std::nullopt);
  r.state().loopsPerSecond = 10'000;
  r.addLight(300, 100, 40, 40);
  r.host.pressAt(3 * kSecond, "m");
  r.host.pressAt(3 * kSecond + 100 * kMs, "m");
  std::int16_t soundOff = -1;
  Trap trap = Trap::Off;
  std::string menuLine;
  r.host.at(60 * kSecond, [&] {
    soundOff = r.state().soundOff;
    trap = r.machine.playTrap();
    menuLine = r.text(11, 5, 19);
  });
  r.host.pressAt(60 * kSecond + kMs, "q");
  ASSERT_TRUE(r.run(ShowStage));
  EXPECT_EQ(soundOff, 0);
  EXPECT_EQ(trap, Trap::On);
  EXPECT_EQ(menuLine, "(M) Turn music off ");

  const auto& played = r.host.played();
  std::size_t pause = 0;
  while (pause < played.size() && played[pause].music != kMusicPause) ++pause;
  ASSERT_LT(pause + 1, played.size());
  EXPECT_EQ(played[pause].at, 3 * kSecond);
  // The carols go on where they stopped.
  EXPECT_EQ(played[pause + 1].music, segment(static_cast<int>(pause)));
  EXPECT_EQ(played[pause - 1].music, segment(static_cast<int>(pause) - 1));

  // The foreground note follows the last queued carol note; the second M was
  // read only after it had sounded.
  std::vector<std::string> before;
  for (std::size_t i = 0; i <= pause; ++i) before.push_back(played[i].music);
  const std::size_t note = entriesOf(before).size() - 2;  // the c64: its sounding part and its silence
  const auto& tones = r.host.tones();
  ASSERT_GT(tones.size(), note + 1);
  const std::int64_t paused = tones[note + 1].at + tones[note + 1].duration;
  EXPECT_GT(paused, 3 * kSecond + 100 * kMs);
  EXPECT_GE(played[pause + 1].at, paused);
  EXPECT_LE(played[pause + 1].at, paused + Machine::kBatchMicros);
}

// F1 silences the carols after the segment that plays; F1 again does not
// bring them back in that show.
TEST(ShowStage, F1LetsTheSegmentFinishAndTheCarolsStop) {
  ShowRig r;
  r.host.stopAfter(std::nullopt);
  r.machine.setF1Trap(Trap::On);
  r.host.pressAt(3 * kSecond, extendedKey(59));
  r.host.pressAt(50 * kSecond, extendedKey(59));
  r.host.pressAt(80 * kSecond, "q");
  ASSERT_TRUE(r.run(ShowStage));
  EXPECT_EQ(r.state().soundOff, 0);
  const std::vector<std::string> played = r.playedMusic();
  ASSERT_GE(played.size(), 2u);
  EXPECT_LT(r.host.played().back().at, 3 * kSecond);
  EXPECT_EQ(r.state().tuneIndex, static_cast<int>(played.size()));  // the silent refill still moved on
  EXPECT_EQ(r.host.tones().size(), entriesOf(played).size());
}

}  // namespace
}  // namespace brindell::testing
