#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/carols.h"
#include "machine/music/music_reader.h"
#include "show/show_stage.h"
#include "support/show_rig.h"

namespace brindell::testing {
namespace {

constexpr std::string_view kMusicPause = "mfc64mb";

// The entries the strings give when read in turn, as the player reads them.
std::vector<music::Entry> entriesOf(const std::vector<std::string>& strings,
                                    std::vector<std::size_t>* thirdLast = nullptr) {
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

// The three start notes, then each segment queued as the third-last note of
// the string before it starts; after segment 21 comes 1. After S the
// segment that plays ends and nothing follows; the next show goes on with
// the next segment.
TEST(ShowCarols, CarolsChainSegmentBySegmentStopAfterStartOverAndGoOnInTheNextShow) {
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
TEST(ShowCarols, MusicOffWaitsForTheQueuedNotesAndOnGoesOnWithTheNextSegment) {
  ShowRig r;
  r.host.stopAfter(std::nullopt);
  r.state().loopsPerSecond = 10'000;
  r.addLight(300, 100, 40, 40);
  r.host.pressAt(3 * kSecond, "m");
  r.host.pressAt(3 * kSecond + 100 * kMs, "m");
  std::int16_t soundOff = -1;
  Trap trap = Trap::Off;
  std::string menuLine;
  bool titleSaidOff = false;  // the window's title follows the sound's state
  r.host.at(3 * kSecond + 50 * kMs, [&] { titleSaidOff = r.host.soundOffShown(); });
  r.host.at(60 * kSecond, [&] {
    soundOff = r.state().soundOff;
    trap = r.machine.playTrap();
    menuLine = r.text(11, 5, 19);
  });
  r.host.pressAt(60 * kSecond + kMs, "q");
  ASSERT_TRUE(r.run(ShowStage));
  EXPECT_EQ(soundOff, 0);
  EXPECT_TRUE(titleSaidOff);
  EXPECT_FALSE(r.host.soundOffShown());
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
TEST(ShowCarols, F1LetsTheSegmentFinishAndTheCarolsStop) {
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
