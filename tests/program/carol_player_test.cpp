/*
 * Carol refills step a 1-based segment index through 21 segments and queue each one on a rig whose
 * host records what was played.
 */
#include <gtest/gtest.h>

#include "audio/carols.h"
#include "rig.h"
#include "show/carol_player.h"

namespace brindell::testing {
namespace {

TEST(CarolPlayer, RefillQueuesTheNextSegmentWrapsAfterTheLastAndTrapsAgain) {
  Rig r;
  r.host.stopAfter(std::nullopt);  // two segments take longer to queue than the queue holds
  r.state().tuneIndex = 20;
  r.machine.setPlayTrap(Trap::Held);  // as while the handler runs
  carolRefill(r.program);
  EXPECT_EQ(r.state().tuneIndex, 21);
  EXPECT_EQ(r.machine.playTrap(), Trap::On);
  // Index 21 is the last, so this call wraps to 1, not 0. Segment n is kCarolSegments[n - 1],
  // hence entries 20 and 0 below.
  carolRefill(r.program);
  EXPECT_EQ(r.state().tuneIndex, 1);
  ASSERT_GE(r.host.played().size(), 2u);
  EXPECT_EQ(r.host.played()[0].music, kCarolSegments[20]);
  EXPECT_EQ(r.host.played()[1].music, kCarolSegments[0]);
}

TEST(CarolPlayer, WithTheSoundOffTheIndexStillMovesOnButNothingPlays) {
  Rig r;
  r.state().soundOff = 1;
  carolRefill(r.program);
  EXPECT_EQ(r.state().tuneIndex, 1);
  playCarolSegment(r.program, 5);
  // With the sound back on, 0 and 22 lie just outside 1 to 21 and must still play nothing.
  r.state().soundOff = 0;
  playCarolSegment(r.program, 0);
  playCarolSegment(r.program, 22);
  EXPECT_TRUE(r.host.played().empty());
}

}  // namespace
}  // namespace brindell::testing
