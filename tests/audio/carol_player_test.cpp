#include <gtest/gtest.h>

#include "audio/carol_player.h"
#include "audio/carols.h"
#include "machine/music/music_reader.h"
#include "machine/note_queue.h"
#include "support/music_checks.h"
#include "support/rig.h"

namespace brindell::testing {
namespace {

TEST(CarolPlayer, RefillQueuesTheNextSegmentWrapsAfterTheLastAndTrapsAgain) {
  Rig r;
  r.host.stopAfter(std::nullopt);  // two segments take longer to queue than the queue holds
  r.machine.play("mb");            // as the show leaves the player: segment 21 sets no mode
  r.state().tuneIndex = 20;
  r.machine.setPlayTrap(Trap::Held);  // as while the handler runs
  carolRefill(r.program);
  EXPECT_EQ(r.state().tuneIndex, 21);
  EXPECT_EQ(r.machine.playTrap(), Trap::On);
  carolRefill(r.program);
  EXPECT_EQ(r.state().tuneIndex, 1);
  ASSERT_GE(r.host.played().size(), 3u);
  EXPECT_EQ(r.host.played()[1].music, kCarolSegments[20]);
  EXPECT_EQ(r.host.played()[2].music, kCarolSegments[0]);
}

TEST(CarolPlayer, WithTheSoundOffTheIndexStillMovesOnButNothingPlays) {
  Rig r;
  r.state().soundOff = 1;
  carolRefill(r.program);
  EXPECT_EQ(r.state().tuneIndex, 1);
  playCarolSegment(r.program, 5);
  r.state().soundOff = 0;
  playCarolSegment(r.program, 0);
  playCarolSegment(r.program, 22);
  EXPECT_TRUE(r.host.played().empty());
}

// Started as the show starts them, with the refill start-up installs, the 21
// segments follow each other without a gap, each queued as the third-last
// note of the one before starts, and then the first comes round again.
TEST(CarolPlayer, TheSegmentsPlayOneAfterAnotherWithoutAGapAndComeRoundAgain) {
  const std::string start = "mbo0c64o1c64o2c64";
  // The same strings read one after another give every entry.
  music::PlayerSettings settings;
  std::vector<music::Entry> expected;
  auto read = [&](std::string_view text) {
    music::MusicReader reader(text, settings);
    for (auto step = reader.next(); step != music::MusicReader::Step::End; step = reader.next()) {
      ASSERT_NE(step, music::MusicReader::Step::Fault) << text;
      for (const auto& e : reader.entries()) expected.push_back(e);
    }
  };
  read(start);
  for (std::string_view text : kCarolSegments) read(text);
  std::int64_t ticks = 0;
  for (const auto& e : expected) ticks += e.units * music::kTicksPerUnit;

  Rig r;
  r.host.stopAfter(std::nullopt);
  r.machine.setPlayTrap(Trap::Off);
  r.machine.setPlayTrap(Trap::On);
  r.machine.play(start);
  while (r.machine.elapsed() < microsAtTick(ticks)) r.machine.sleep(1);
  EXPECT_EQ(r.host.errorText(), "");
  EXPECT_EQ(r.state().tuneIndex, 1) << "segment 1 follows segment 21";
  ASSERT_EQ(r.host.played().size(), 1 + kCarolSegments.size() + 1);
  for (std::size_t i = 0; i < kCarolSegments.size(); ++i) EXPECT_EQ(r.host.played()[i + 1].music, kCarolSegments[i]);

  const auto& t = r.host.tones();
  ASSERT_GT(t.size(), expected.size());
  expectContiguous(t);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(t[i].hz, expected[i].hz) << i;
    expectMicros(t[i].duration, unitMicros(expected[i].units));
  }
  const auto& last = t[expected.size() - 1];
  expectMicros(last.at + last.duration - t.front().at, static_cast<double>(ticks) * 1e6 / music::kTicksPerSecond);
}

}  // namespace
}  // namespace brindell::testing
